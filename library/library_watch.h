// LibraryWatch: how a library screen hears of photo-library changes to the
// fetch result it shows. The library calls observers off the main queue;
// the watch works out the change details there, against the result the
// screen last told it of (kept under a lock), and hands them to the screen
// on the main queue. Details made against a result the screen has since
// replaced are marked stale, so the screen reloads rather than applying a
// batch that no longer matches its data.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/photos/photo_library.h"
#include "platform/ui/collection_view.h"

namespace quorin {

class LibraryWatch : public photos::ChangeObserver, public std::enable_shared_from_this<LibraryWatch> {
public:
    // `stale` is true when the screen's result changed after the details were made.
    using Handler = std::function<void(const photos::FetchResultChangeDetails<photos::Asset>& details, bool stale)>;

    // Registers with `library`; `handler` runs on the main queue while both
    // the watch and `owner` (the screen it serves) live. The library keeps
    // its observers while it walks them, so the watch can outlive its
    // screen for a moment: a change heard then reaches nobody.
    static std::shared_ptr<LibraryWatch> start(const std::shared_ptr<photos::PhotoLibrary>& library,
                                               const ui::Object& owner, Handler handler);
    ~LibraryWatch() override;

    // The result the screen shows now (main queue); none ignores changes.
    void setFetchResult(std::optional<photos::AssetFetchResult> result);

    void photoLibraryDidChange(const photos::Change& change) override;

private:
    LibraryWatch(std::weak_ptr<const void> owner, Handler handler)
        : owner_(std::move(owner)), handler_(std::move(handler)) {}

    std::weak_ptr<const void> owner_;
    Handler handler_;
    std::weak_ptr<photos::PhotoLibrary> library_;
    std::mutex mutex_;
    std::optional<photos::AssetFetchResult> result_;
    std::uint64_t generation_ = 0;
};

// Applies `details` to a one-section list item by item (deletes, inserts,
// moves, then reloads of changed items); a list whose data disagrees with
// the batch, stale details, or details without incremental changes reload
// the whole list.
void applyChangeDetails(ui::CollectionView& list, const photos::FetchResultChangeDetails<photos::Asset>& details,
                        bool stale);

}  // namespace quorin
