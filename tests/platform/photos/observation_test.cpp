/*
 * Checks that the change details handed to observers are enough to keep an earlier fetch up to
 * date, by replaying them on a plain list of identifiers and comparing it with a fresh fetch. The
 * library tests save a change, wait for the observer to be called, then look at what it recorded.
 * Those calls are expected away from the main thread, so results cross over under a mutex with a
 * condition variable, or through a promise. The last test needs no library: it diffs hand-built
 * lists directly and counts the moves and changed items.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "tests/platform/photos/photos_fixture.h"
#include "tests/support/hang_guard.h"

namespace {

using namespace photos;
using photostest::LibraryTest;

// Keeps a list model of newest-first assets up to date from change details
// alone, the way the library grid does.
class ListModel : public ChangeObserver {
public:
    // The sort must match that of newestFirst(), since the tests compare the two lists position by
    // position. No lock is needed here because the model is not yet registered and nobody else can
    // reach it.
    explicit ListModel(PhotoLibrary& library) : library_(library) {
        FetchOptions options;
        options.sort = FetchOptions::Sort::creationDateDescending;
        result_ = library.fetchAssets(options);
        model_ = photostest::identifiers(result_);
    }

    void photoLibraryDidChange(const Change& change) override {
        std::lock_guard lock(mutex_);
        // Starts true and stays false after a single call on the main thread, so one wrong call
        // among many is remembered. Calls that bring no details for this list count too.
        offMain_ = offMain_ && !dispatch::isMainThread();
        // Details are asked for against result_, so their indexes refer to the list as model_ now
        // holds it. model_ and result_ must therefore advance together under the lock; if one
        // lagged, the next change would be applied at the wrong places.
        if (auto details = change.changeDetails(result_)) {
            EXPECT_TRUE(details->hasIncrementalChanges);
            model_ = photostest::applied(model_, *details);
            result_ = details->fetchResultAfterChanges;
            changed_.insert(changed_.end(), details->changedIndexes.begin(), details->changedIndexes.end());
            moves_ += details->moves.size();
            ++calls_;
        }
        // Wakes the waiter even when nothing changed, which is harmless because the wait checks
        // calls_ again.
        wake_.notify_all();
    }

    // Waits for the n-th call that changed the list (calls for changes
    // saved before the model existed change nothing).
    void waitForCalls(int n) {
        // n counts from the model's creation, not from the last wait. If the call has already
        // come, the predicate is true at once and nothing blocks; if it does not come within the
        // guard time, the test fails instead of hanging.
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(wake_.wait_for(lock, std::chrono::duration<double>(testsupport::kHangGuardSeconds), [&] { return calls_ >= n; }));
    }
    // Hands out a copy, so the test can compare it while further calls change the model.
    std::vector<std::string> model() {
        std::lock_guard lock(mutex_);
        return model_;
    }
    std::vector<std::size_t> changed() {
        std::lock_guard lock(mutex_);
        return changed_;
    }
    std::size_t moves() {
        std::lock_guard lock(mutex_);
        return moves_;
    }
    bool calledOffMain() {
        std::lock_guard lock(mutex_);
        return offMain_;
    }

private:
    // Held by reference, so the library must outlive the model.
    PhotoLibrary& library_;
    std::mutex mutex_;
    std::condition_variable wake_;
    AssetFetchResult result_;
    std::vector<std::string> model_;
    std::vector<std::size_t> changed_;
    std::size_t moves_ = 0;
    int calls_ = 0;
    bool offMain_ = true;
};

class Observe : public LibraryTest {};

TEST_F(Observe, ChangeDetailsAppliedToAListGiveTheFreshFetch) {
    dispatch::ManualClock clock(5000);
    std::vector<AssetRef> assets;
    // Dates run from 1000 to 1050 in tens, so assets[0] is the oldest and the gaps leave room for
    // later inserts between neighbours.
    for (int i = 0; i < 6; ++i) {
        assets.push_back(addPhoto(16, 16, 1000 + i * 10));
    }
    auto model = std::make_shared<ListModel>(*library);
    library->registerChangeObserver(model);

    // Each step mixes the kinds of change a grid has to follow.
    std::vector<std::function<void(ChangeTransaction&)>> steps = {
        [&](ChangeTransaction& t) {  // inserts at both ends and in the middle
            t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(8, 8));
            auto& old = t.creationRequestForAsset();
            old.addResource(ResourceType::photo, photostest::jpeg(8, 8));
            old.creationDate = 500;
            auto& mid = t.creationRequestForAsset();
            mid.addResource(ResourceType::photo, photostest::jpeg(8, 8));
            // 1025 falls between assets[2] at 1020 and assets[3] at 1030, while 500 above falls
            // below them all.
            mid.creationDate = 1025;
        },
        [&](ChangeTransaction& t) { t.deleteAssets({assets[1], assets[4]}); },
        [&](ChangeTransaction& t) { t.changeRequest(assets[2]).isFavorite = true; },
        [&](ChangeTransaction& t) {  // reorders: the oldest becomes the newest and another moves down
            // 9000 is later than every other date set here, so assets[0] goes from near the bottom
            // to the top. assets[5] drops from 1050 to 1001, below assets[2] at 1020 but still
            // above the one at 500.
            t.changeRequest(assets[0]).creationDate = 9000;
            t.changeRequest(assets[5]).creationDate = 1001;
            t.deleteAssets({assets[3]});
            t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(8, 8));
        },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The call returns an error if there is one, so false means the change was saved.
        ASSERT_FALSE(library->performChangesAndWait(steps[i]));
        // Each step alters the list and so adds one counted call: step 0 waits for 1, step 3 for
        // 4. Without the wait the comparison could run before the observer has.
        model->waitForCalls(static_cast<int>(i) + 1);
        EXPECT_EQ(model->model(), photostest::identifiers(newestFirst())) << "after step " << i;
    }
    EXPECT_GT(model->moves(), 0u);
    EXPECT_FALSE(model->changed().empty());
    EXPECT_TRUE(model->calledOffMain());
    library->unregisterChangeObserver(model.get());
}

TEST_F(Observe, ObjectDetailsAndUnrelatedResultsAndGoneObservers) {
    auto asset = addPhoto();
    FetchOptions videos;
    videos.mediaType = MediaType::video;
    auto onlyVideos = library->fetchAssets(videos);

    struct Probe : ChangeObserver {
        AssetRef asset;
        AssetFetchResult videos;
        std::promise<std::pair<std::optional<ObjectChangeDetails<Asset>>, bool>> seen;
        // A promise takes one value and throws on a second, so later changes to the asset must not
        // reach set_value.
        bool told = false;
        void photoLibraryDidChange(const Change& change) override {
            auto details = change.changeDetails(asset);
            if (told || !details) return;  // the call for the asset's own creation may come late
            told = true;
            // Both answers come from the same Change, so the missing details for the videos really
            // belong to the change that touched the photo.
            seen.set_value({details, change.changeDetails(videos).has_value()});
        }
    };
    auto probe = std::make_shared<Probe>();
    probe->asset = asset;
    probe->videos = onlyVideos;
    // The future is taken and the fields are filled before registering, because a call may arrive
    // on another thread from then on.
    auto answer = probe->seen.get_future();
    library->registerChangeObserver(probe);
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.changeRequest(asset).isFavorite = true; }));
    auto [details, videosChanged] = answer.get();
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->objectWasDeleted);
    EXPECT_TRUE(details->objectAfterChanges->isFavorite);
    EXPECT_FALSE(videosChanged);

    // An observer that has gone is simply not called.
    probe.reset();
    // The probe was let go without being unregistered, and the deletion must still be saved
    // without an error.
    EXPECT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({asset}); }));
}

TEST_F(Observe, ChangesSavedByAnotherLibraryObjectAreNoticedOnRequest) {
    auto other = *PhotoLibrary::open(libraryFolder());  // as a second process would
    struct Counter : ChangeObserver {
        std::promise<void> called;
        // The observer may be called more than once, and a second set_value would throw.
        std::once_flag once;
        void photoLibraryDidChange(const Change&) override { std::call_once(once, [&] { called.set_value(); }); }
    };
    auto counter = std::make_shared<Counter>();
    auto called = counter->called.get_future();
    library->registerChangeObserver(counter);
    ASSERT_FALSE(other->performChangesAndWait(
        [](ChangeTransaction& t) { t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(8, 8)); }));
    // The change was saved through the other object, so this library is told to look for it; its
    // observer, fetches and change log must then all show the new asset.
    library->checkForExternalChanges();
    called.get();
    EXPECT_EQ(library->fetchAssets().count(), 1u);
    EXPECT_EQ(library->changeLog().back().kind, "insert");
}

}  // namespace

namespace {

// Sets just what these diffs are meant to tell apart: the identifier says which item it is, and a
// different version under the same identifier makes it a changed one.
AssetRef asset(const std::string& id, std::int64_t version = 0) {
    auto a = std::make_shared<Asset>();
    a->localIdentifier = id;
    a->version = version;
    return a;
}

AssetFetchResult result(const std::vector<AssetRef>& objects) { return AssetFetchResult(Query{}, objects); }

// Long lists whose changes sit at the start, the end, or both: the items
// shared around them keep their places, and what moves is the least.
TEST(ChangeDetails, LongListsChangedAtTheirEndsApplyToTheFreshList) {
    std::vector<AssetRef> base;
    for (int i = 0; i < 300; ++i) base.push_back(asset("a" + std::to_string(i)));
    struct Case {
        const char* name;
        // Takes the list by value, so each case edits its own copy and base stays as it was for
        // the next.
        std::function<std::vector<AssetRef>(std::vector<AssetRef>)> edit;
        std::size_t moves, changed;
    };
    // The two numbers are the expected moves and changed items. Swapping the ends costs 2 moves
    // because the 298 items between them stay in order, while bringing the last to the front costs
    // 1, not 299. Replacing everything is 300 removals and an insert, hence 0 and 0.
    const std::vector<Case> cases = {
        {"insert first", [](auto v) { v.insert(v.begin(), asset("new")); return v; }, 0, 0},
        {"insert last", [](auto v) { v.push_back(asset("new")); return v; }, 0, 0},
        {"delete first and last", [](auto v) { v.erase(v.begin()); v.pop_back(); return v; }, 0, 0},
        {"last becomes first", [](auto v) { auto x = v.back(); v.pop_back(); v.insert(v.begin(), x); return v; }, 1, 0},
        {"first and last swap", [](auto v) { std::swap(v.front(), v.back()); return v; }, 2, 0},
        {"first and last change", [](auto v) { v.front() = asset("a0", 1); v.back() = asset("a299", 1); return v; }, 0, 2},
        {"middle one changes and one moves to the top",
         [](auto v) { v[150] = asset("a150", 2); auto x = v[40]; v.erase(v.begin() + 40); v.insert(v.begin(), x); return v; }, 1, 1},
        {"all gone", [](auto) { return std::vector<AssetRef>{asset("only")}; }, 0, 0},
    };
    for (const Case& c : cases) {
        const AssetFetchResult before = result(base), after = result(c.edit(base));
        auto d = diffFetchResults(before, after);
        // Must stop the test on failure, since d is dereferenced below.
        ASSERT_TRUE(d) << c.name;
        // The counts alone could be right with wrong indexes, so the details are also replayed and
        // must give the new order.
        EXPECT_EQ(photostest::applied(photostest::identifiers(before), *d), photostest::identifiers(after)) << c.name;
        EXPECT_EQ(d->moves.size(), c.moves) << c.name;
        EXPECT_EQ(d->changedIndexes.size(), c.changed) << c.name;
    }
    // Two lists with the same items give no details at all, rather than details that are empty.
    EXPECT_FALSE(diffFetchResults(result(base), result(base)));
}

}  // namespace
