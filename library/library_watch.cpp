/*
 * Carries library changes to a screen on the main queue. Each change is compared with the stored
 * fetch result under the mutex, and the generation read at that moment travels with the details;
 * if the number differs when the main-queue block runs, they are stale. applyChangeDetails turns
 * details and that mark into list updates or a full reload.
 */
#include "library/library_watch.h"

#include "platform/dispatch/queue.h"

namespace quorin {

std::shared_ptr<LibraryWatch> LibraryWatch::start(const std::shared_ptr<photos::PhotoLibrary>& library,
                                                  const ui::Object& owner, Handler handler) {
    // The constructor is private, out of reach of make_shared, hence the plain new.
    auto watch = std::shared_ptr<LibraryWatch>(new LibraryWatch(owner.lifetime(), std::move(handler)));
    if (library) {
        watch->library_ = library;
        library->registerChangeObserver(watch);
    }
    return watch;
}

LibraryWatch::~LibraryWatch() {
    if (auto library = library_.lock()) library->unregisterChangeObserver(this);
}

void LibraryWatch::setFetchResult(std::optional<photos::AssetFetchResult> result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    // Even the same result set again ages details still on their way: made at generation 4 and
    // delivered at 5, they count as stale.
    ++generation_;
}

void LibraryWatch::photoLibraryDidChange(const photos::Change& change) {
    std::optional<photos::FetchResultChangeDetails<photos::Asset>> details;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // A change before the first fetch has nothing to compare against.
        if (!result_) return;
        details = change.changeDetails(*result_);
        generation = generation_;
    }
    if (!details) return;
    std::weak_ptr<LibraryWatch> weak = weak_from_this();
    dispatch::Queue::main().async([weak, details = std::move(*details), generation] {
        auto self = weak.lock();
        // The screen gone (the library's walk may still hold the watch): nobody to tell.
        if (!self || self->owner_.expired()) return;
        bool stale;
        {
            // Held only for the comparison: the handler may call setFetchResult, which takes this
            // same non-recursive mutex and would deadlock.
            std::lock_guard lock(self->mutex_);
            stale = generation != self->generation_;
        }
        self->handler_(details, stale);
    });
}

void applyChangeDetails(ui::CollectionView& list, const photos::FetchResultChangeDetails<photos::Asset>& details,
                        bool stale) {
    if (!details.hasIncrementalChanges || stale) {
        list.reloadData();
        return;
    }
    auto paths = [](const std::vector<std::size_t>& indexes) {
        std::vector<ui::IndexPath> p;
        for (auto i : indexes) p.push_back({0, int(i)});
        return p;
    };
    // Changed items are left out of the batch and reloaded after it, so their indexes are read
    // against the list the batch leaves behind.
    bool matched = list.performBatchUpdates([&] {
        if (!details.removedIndexes.empty()) list.deleteItems(paths(details.removedIndexes));
        if (!details.insertedIndexes.empty()) list.insertItems(paths(details.insertedIndexes));
        for (auto [from, to] : details.moves) list.moveItem({0, int(from)}, {0, int(to)});
    });
    // A batch the list disagreed with has reloaded everything already.
    if (matched && !details.changedIndexes.empty()) list.reloadItems(paths(details.changedIndexes));
}

}  // namespace quorin
