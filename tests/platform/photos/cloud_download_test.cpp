// Items only in the cloud: their bytes arrive over the program's clock, a
// chunk at a time, with progress; a cancelled download leaves nothing
// behind and the item in the cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/cloud_download.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/work_pool.h"
#include "tests/platform/photos/photos_fixture.h"
#include "tests/support/hang_guard.h"

namespace {

using namespace photos;

// Steps downloads by hand: a test waits until a download has a chunk pending on the manual clock,
// then advances the clock by one chunk's time. Progress is reported away from the main thread, so
// the list is guarded by the mutex and read through progressSoFar, which returns a copy.
class CloudDownloads : public photostest::LibraryTest {
protected:
    // Files the downloads left in the temporary folder.
    static std::size_t partialFiles() {
        // If the folder cannot be opened, the error code ends the loop before its first pass and
        // the count is zero.
        std::size_t count = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(foundation::temporaryFolder(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
            count += it->path().extension() == ".partial";
        return count;
    }
    // Until the download has asked the clock for its next chunk (it runs on
    // threads of its own).
    void untilAChunkIsDue() {
        // Time must not be advanced before the download has set its timer: that advance would
        // release nothing, and the chunk would then wait for another one. A failure here returns
        // from this helper only, so a caller that must stop has to check for it.
        ASSERT_TRUE(testsupport::stepUntil([&] { return clock.pending() > 0; }, [] { std::this_thread::yield(); }))
            << "no chunk asked for";
    }
    std::vector<double> progressSoFar() {
        std::lock_guard lock(mutex);
        return progress;
    }

    dispatch::ManualClock clock;
    std::mutex mutex;
    std::vector<double> progress;
};

TEST_F(CloudDownloads, TheBytesArriveAChunkAtATimeOnTheClock) {
    auto asset = addPhoto(64, 48);
    const auto file = library->resourceFile(asset, ResourceType::photo)->path;
    const auto bytes = foundation::readFile(file);
    library->setCloudOnlyForTesting(asset, true);
    ImageManager manager(library);
    ImageRequestOptions options;
    options.networkAccessAllowed = true;
    // Stays false once a single call has come on the main thread, so the one check at the end
    // covers all the calls.
    std::atomic<bool> offMain = true;
    options.progressHandler = [&](double p) {
        offMain = offMain && !dispatch::isMainThread();
        std::lock_guard lock(mutex);
        progress.push_back(p);
    };
    std::optional<imageio::Image> delivered;
    RequestInfo info;
    manager.requestImage(asset, {32, 32}, ContentMode::aspectFit, options,
                         [&](std::optional<imageio::Image> image, const RequestInfo& i) {
                             // A degraded image may come ahead of the real one; skipping it keeps
                             // `delivered` empty until the final answer.
                             if (i.degraded) return;
                             delivered = std::move(image);
                             info = i;
                         });
    // Covers the first three of the four chunks. After each, the progress list has grown by
    // exactly one, the single partial file is still there and the item still counts as cloud-only,
    // since only the last chunk completes it.
    for (std::size_t chunk = 1; chunk <= 3; ++chunk) {
        untilAChunkIsDue();
        clock.advance(detail::kCloudChunkSeconds);
        EXPECT_EQ(progressSoFar().size(), chunk);
        EXPECT_EQ(partialFiles(), 1u) << chunk;
        EXPECT_TRUE(library->isCloudOnly(asset->localIdentifier)) << chunk;
        EXPECT_FALSE(delivered);
    }
    untilAChunkIsDue();
    clock.advance(detail::kCloudChunkSeconds);
    // The answer comes through the main loop, which has to run here for the handler to be called.
    dispatch::runMainLoop([&] { return delivered.has_value(); });
    const auto seen = progressSoFar();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0);
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(info.inCloud);
    EXPECT_FALSE(info.error);
    EXPECT_FALSE(library->isCloudOnly(asset->localIdentifier));
    EXPECT_EQ(partialFiles(), 0u);
    EXPECT_EQ(foundation::readFile(file), bytes) << "the item's file whole, as it was";
}

// A download holds no decoding thread: with every thread of the pool busy,
// a picture kept only in the cloud still downloads and answers (on a slow
// network, downloads would otherwise keep pictures already on the device,
// and any later download, from the pool's threads until they end).
TEST_F(CloudDownloads, DownloadsRunWhileEveryDecodingThreadIsBusy) {
    auto photo = addPhoto(64, 48);
    library->setCloudOnlyForTesting(photo, true);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // One job per pool thread, each blocked on its own copy of the shared future, so a single
    // set_value later frees them all.
    for (unsigned k = 0; k < detail::photoWorkThreads(); ++k)
        detail::submitPhotoWork(detail::WorkPriority::request, [released] { released.wait(); });
    ImageManager manager(library);
    ImageRequestOptions options;
    options.networkAccessAllowed = true;
    // The handler below expects an image and takes whatever answer comes as the final one, so a
    // quick degraded answer is not wanted here.
    options.deliveryMode = ImageRequestOptions::DeliveryMode::highQualityFormat;
    std::optional<RequestInfo> answered;
    manager.requestImage(photo, {32, 32}, ContentMode::aspectFit, options,
                         [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                             EXPECT_TRUE(image);
                             answered = info;
                         });
    for (int chunk = 0; chunk < 4; ++chunk) {
        ASSERT_NO_FATAL_FAILURE(untilAChunkIsDue());
        clock.advance(detail::kCloudChunkSeconds);
    }
    dispatch::runMainLoop([&] { return answered.has_value(); });
    // Released only after the answer has arrived. Any earlier, a download that needed a pool
    // thread could get one and the test would pass all the same.
    release.set_value();
    EXPECT_TRUE(answered->inCloud);
    EXPECT_FALSE(answered->error);
    EXPECT_FALSE(library->isCloudOnly(photo->localIdentifier));
    ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
}

TEST_F(CloudDownloads, ACancelledDownloadReportsItAndLeavesNoPartialFile) {
    auto asset = addPhoto(64, 48);
    const auto file = library->resourceFile(asset, ResourceType::photo)->path;
    const auto bytes = foundation::readFile(file);
    library->setCloudOnlyForTesting(asset, true);

    // The download itself: cancelled after its first chunk.
    std::atomic<bool> stop = false;
    // The call does not return until the download ends, and the download waits on the clock, so it
    // runs on another thread while this one moves the time. The progress callback sets the flag at
    // the first chunk, and the last argument lets the download read it.
    auto download = std::async(std::launch::async, [&] {
        return detail::downloadFromCloud(*library, asset, [&](double) { stop = true; }, [&] { return stop.load(); });
    });
    untilAChunkIsDue();
    clock.advance(detail::kCloudChunkSeconds);
    // The flag is already set by now, but the download has gone on to wait for its second chunk,
    // which is why its partial file still exists. It ends only when that wait is over; without the
    // next advance, get() would block for good.
    untilAChunkIsDue();
    EXPECT_EQ(partialFiles(), 1u);
    clock.advance(detail::kCloudChunkSeconds);
    const auto ended = download.get();
    EXPECT_EQ(ended.outcome, detail::DownloadOutcome::cancelled);
    ASSERT_TRUE(ended.error);
    EXPECT_EQ(ended.error->code, ErrorCode::userCancelled);
    EXPECT_EQ(partialFiles(), 0u);
    EXPECT_TRUE(library->isCloudOnly(asset->localIdentifier));
    EXPECT_EQ(foundation::readFile(file), bytes);

    // A request cancelled while it downloads: one cancelled answer, nothing left.
    ImageManager manager(library);
    ImageRequestOptions options;
    options.networkAccessAllowed = true;
    std::vector<RequestInfo> answers;
    auto id = manager.requestImage(asset, {32, 32}, ContentMode::aspectFit, options,
                                   [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                       EXPECT_FALSE(image);
                                       answers.push_back(info);
                                   });
    untilAChunkIsDue();
    clock.advance(detail::kCloudChunkSeconds);
    manager.cancelImageRequest(id);
    // As above, the cancelled download is still waiting for its next chunk and needs one more
    // advance to notice and remove its file.
    untilAChunkIsDue();
    clock.advance(detail::kCloudChunkSeconds);
    // Outstanding work and timers are run out before the answers are counted, so that a second,
    // late answer would be caught.
    ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    clock.drain();
    ASSERT_EQ(answers.size(), 1u);  // told once that it was cancelled
    EXPECT_TRUE(answers[0].cancelled);
    EXPECT_EQ(partialFiles(), 0u);
    EXPECT_TRUE(library->isCloudOnly(asset->localIdentifier));
}

}  // namespace
