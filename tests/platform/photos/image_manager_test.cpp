#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <latch>
#include <mutex>
#include <optional>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/work_pool.h"
#include "tests/platform/photos/photos_fixture.h"
#include "tests/support/hang_guard.h"

namespace {

using namespace photos;
using imageio::Size;
using photostest::LibraryTest;

class Images : public LibraryTest {
protected:
    struct Answer {
        std::optional<imageio::Image> image;
        RequestInfo info;
        bool onMain;
    };
    // A JPEG of w x h stored a quarter turn round (EXIF orientation 6).
    AssetRef addTurnedPhoto(int w, int h) {
        std::string id;
        if (library->performChangesAndWait([&](ChangeTransaction& t) {
                auto& r = t.creationRequestForAsset();
                r.addResource(ResourceType::photo, photostest::jpeg(w, h, 6));
                id = r.identifier;
            }))
            return nullptr;
        return library->fetchAssets(std::vector<std::string>{id}).firstObject();
    }
    // As a library that keeps no small pictures (made before they were made
    // on adding, or cleared): requests decode the photos themselves.
    void dropStoredPictures() {
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));  // the copies made on adding are done
        std::filesystem::remove_all(library->folder() / "Thumbnails");
    }
    // A handler that keeps each answer in `answers`.
    static ImageManager::ImageHandler into(std::vector<Answer>& answers) {
        return [&answers](std::optional<imageio::Image> image, const RequestInfo& info) {
            answers.push_back({std::move(image), info, dispatch::isMainThread()});
        };
    }
    // The one answer of a request for a prepared 400 x 300 photo at 200 x 200, filled.
    static void expectOnePreparedPicture(const std::vector<Answer>& answers) {
        ASSERT_EQ(answers.size(), 1u);  // no degraded step
        EXPECT_TRUE(answers[0].onMain);
        EXPECT_FALSE(answers[0].info.degraded);
        ASSERT_TRUE(answers[0].image);
        EXPECT_EQ(answers[0].image->size(), (Size{267, 200}));
    }
    // Every answer of one request, running the main queue until the final one.
    std::vector<Answer> request(ImageManager& manager, const AssetRef& asset, Size target, ContentMode mode,
                                ImageRequestOptions options = {}) {
        std::vector<Answer> answers;
        manager.requestImage(asset, target, mode, options, [&](std::optional<imageio::Image> image, const RequestInfo& info) {
            answers.push_back({std::move(image), info, dispatch::isMainThread()});
        });
        dispatch::runMainLoop([&] { return !answers.empty() && !answers.back().info.degraded; });
        return answers;
    }
};

TEST(DeliveredSize, FitFillAndMaximum) {
    struct Case {
        Size shown, target;
        ContentMode mode;
        Size delivered;
    } cases[] = {
        {{4000, 3000}, {200, 200}, ContentMode::aspectFit, {200, 150}},
        {{4000, 3000}, {200, 200}, ContentMode::aspectFill, {267, 200}},
        {{3000, 4000}, {200, 200}, ContentMode::aspectFill, {200, 267}},
        {{100, 50}, {400, 400}, ContentMode::aspectFill, {100, 50}},  // never enlarged
        {{4000, 3000}, kMaximumSize, ContentMode::aspectFit, {4000, 3000}},
    };
    for (const auto& c : cases) EXPECT_EQ(deliveredSize(c.shown, c.target, c.mode), c.delivered);
}

TEST_F(Images, OpportunisticRequestsAnswerDegradedThenFinalOnTheMainQueue) {
    auto asset = addTurnedPhoto(800, 600);  // shown 600 x 800
    ASSERT_TRUE(asset);
    dropStoredPictures();
    ImageManager manager(library);
    auto answers = request(manager, asset, {300, 300}, ContentMode::aspectFit);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].info.degraded);
    EXPECT_LT(answers[0].image->size().height, answers[1].image->size().height);
    EXPECT_FALSE(answers[1].info.degraded);
    EXPECT_TRUE(answers[0].onMain && answers[1].onMain);
    const auto& final = *answers[1].image;
    EXPECT_EQ(final.orientation(), imageio::Orientation::right);  // stored pixels, tagged
    EXPECT_EQ(final.size(), (Size{225, 300}));

    ImageRequestOptions once;
    once.deliveryMode = ImageRequestOptions::DeliveryMode::highQualityFormat;
    once.synchronous = true;
    std::optional<imageio::Image> direct;
    manager.requestImage(asset, kMaximumSize, ContentMode::aspectFit, once,
                         [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                             EXPECT_FALSE(info.degraded);
                             direct = std::move(image);
                         });
    ASSERT_TRUE(direct);  // answered before the call returned
    EXPECT_EQ(direct->size(), (Size{600, 800}));
}

// A 2000-pixel JPEG decodes at one eighth both for 250 pixels and for a
// quarter of that: no quick picture then; for 1000 pixels there is one.
TEST_F(Images, AQuickPictureComesFirstOnlyWhenItCostsLessThanTheFinalOne) {
    std::string id;
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        auto& r = t.creationRequestForAsset();
        r.addResource(ResourceType::photo, photostest::jpeg(2000, 1500, 1));
        id = r.identifier;
    }));
    dropStoredPictures();
    auto asset = library->fetchAssets(std::vector<std::string>{id}).firstObject();
    ImageManager manager(library);
    auto cell = request(manager, asset, {250, 250}, ContentMode::aspectFit);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].image->size(), (Size{250, 188}));
    auto large = request(manager, asset, {1000, 1000}, ContentMode::aspectFit);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_TRUE(large[0].info.degraded);
    EXPECT_EQ(large[1].image->size(), (Size{1000, 750}));
}

TEST_F(Images, ItemsNotOnTheDeviceFailWithoutNetworkAndDownloadWithIt) {
    auto asset = addPhoto(64, 48);
    library->setCloudOnlyForTesting(asset, true);
    ImageManager manager(library);
    auto refused = request(manager, asset, {32, 32}, ContentMode::aspectFit);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].image);
    EXPECT_TRUE(refused[0].info.inCloud);
    EXPECT_EQ(refused[0].info.error->code, ErrorCode::networkAccessRequired);

    ImageRequestOptions network;
    network.networkAccessAllowed = true;
    std::vector<double> progress;
    bool offMain = true;
    network.progressHandler = [&](double p) {
        progress.push_back(p);
        offMain = offMain && !dispatch::isMainThread();
    };
    auto fetched = request(manager, asset, {32, 32}, ContentMode::aspectFit, network);
    ASSERT_TRUE(fetched.back().image);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(offMain);
    EXPECT_FALSE(library->isCloudOnly(asset->localIdentifier));
}

TEST_F(Images, CachingManagerAnswersPreparedPicturesAtOnce) {
    auto a = addPhoto(400, 300), b = addPhoto(400, 300);
    CachingImageManager manager(library);
    manager.startCachingImages({a, b}, {200, 200}, ContentMode::aspectFill);
    manager.waitForCaching();
    EXPECT_EQ(manager.cachedImageCount(), 2u);
    auto answers = request(manager, a, {200, 200}, ContentMode::aspectFill);
    ASSERT_EQ(answers.size(), 1u);  // no degraded step
    EXPECT_EQ(answers[0].image->size(), (Size{267, 200}));
    manager.stopCachingImages({a}, {200, 200}, ContentMode::aspectFill);
    manager.waitForCaching();
    EXPECT_EQ(manager.cachedImageCount(), 1u);
    manager.stopCachingImagesForAllAssets();
    manager.waitForCaching();
    EXPECT_EQ(manager.cachedImageCount(), 0u);
}

// Holds every thread of the photo work pool until released, one at a time.
class HeldPool {
public:
    HeldPool() {
        for (unsigned k = 0; k < detail::photoWorkThreads(); ++k) {
            gates_.emplace_back();
            detail::submitPhotoWork(detail::WorkPriority::request, [gate = gates_.back().get_future().share()] { gate.wait(); });
        }
    }
    ~HeldPool() { releaseAll(); }
    void releaseOne() {
        if (next_ < gates_.size()) gates_[next_++].set_value();
    }
    void releaseAll() {
        while (next_ < gates_.size()) releaseOne();
    }

private:
    std::deque<std::promise<void>> gates_;
    std::size_t next_ = 0;
};

TEST_F(Images, RequestsGoBeforePreparationsAndTakeOverOnesNotStarted) {
    auto a = addPhoto(400, 300), b = addPhoto(400, 300), c = addPhoto(400, 300);
    CachingImageManager manager(library);
    std::vector<Answer> answers;
    {
        HeldPool held;
        manager.startCachingImages({a, b, c}, {200, 200}, ContentMode::aspectFill);
        EXPECT_EQ(manager.preparationsPending(), 3u);
        // A preparation stopped before it started never runs.
        manager.stopCachingImages({b}, {200, 200}, ContentMode::aspectFill);
        EXPECT_EQ(manager.preparationsPending(), 2u);
        manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {},
                             [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                 answers.push_back({std::move(image), info, true});
                             });
        // The first free thread takes the request, queued after the preparations.
        // Its first answer comes before the other threads free up, so no
        // preparation can start decoding a ahead of it.
        held.releaseOne();
        dispatch::runMainLoop([&] { return !answers.empty(); });
    }
    dispatch::runMainLoop([&] { return !answers.empty() && !answers.back().info.degraded; });
    manager.waitForCaching();
    // Decoded by the request itself (a degraded step first), kept for later.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].info.degraded);
    EXPECT_EQ(manager.cachedImageCount(), 2u);  // a and c, not b
    EXPECT_EQ(manager.preparationsPending(), 0u);
    EXPECT_EQ(request(manager, c, {200, 200}, ContentMode::aspectFill).size(), 1u);
}

// Holds the first decode that starts until released (also when a check
// fails), and counts every decode.
class HeldDecode {
public:
    HeldDecode() {
        ImageManager::setDecodeHookForTesting([this](const std::string&) {
            if (decodes_++ == 0) {
                decoding_.set_value();
                released_.wait();
            }
        });
    }
    ~HeldDecode() {
        release();
        ImageManager::setDecodeHookForTesting({});
    }
    void waitUntilDecoding() { decoding_.get_future().wait(); }
    void release() {
        if (!isReleased_) release_.set_value();
        isReleased_ = true;
    }
    int decodes() const { return decodes_; }

private:
    std::atomic<int> decodes_{0};
    std::promise<void> decoding_, release_;
    std::shared_future<void> released_ = release_.get_future().share();
    bool isReleased_ = false;
};

// Returns once the request work queued before this call has run: a task
// queued after it on each free thread of the pool (all but `busy`) must
// all be running at once, so every earlier one has finished.
void drainRequests(unsigned busy) {
    const unsigned free = detail::photoWorkThreads() - busy;
    std::latch started(free);
    std::promise<void> go;
    std::shared_future<void> going = go.get_future().share();
    for (unsigned k = 0; k < free; ++k)
        detail::submitPhotoWork(detail::WorkPriority::request, [&started, going] {
            started.count_down();
            going.wait();
        });
    started.wait();
    go.set_value();
}

// Work handed over one item at a time to sleeping threads wakes as many
// threads as there are items (they wake one another), round after round.
TEST(PhotoWork, ItemsHandedOverOneAtATimeReachEveryFreeThread) {
    for (int round = 0; round < 50; ++round) drainRequests(0);
}

// A prepared picture needs no pool thread: it answers while all are busy.
TEST_F(Images, APreparedPictureAnswersWhileThePoolIsBusy) {
    auto a = addPhoto(400, 300);
    CachingImageManager manager(library);
    manager.startCachingImages({a}, {200, 200}, ContentMode::aspectFill);
    manager.waitForCaching();
    HeldPool held;
    std::vector<Answer> answers;
    manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {}, into(answers));
    EXPECT_TRUE(answers.empty());  // on the main queue, not within the call
    dispatch::drainMain();
    expectOnePreparedPicture(answers);
}

TEST_F(Images, ARequestJoinsAPreparationAlreadyDecoding) {
    auto a = addPhoto(400, 300);
    CachingImageManager manager(library);
    std::vector<Answer> answers;
    {
        HeldDecode held;
        manager.startCachingImages({a}, {200, 200}, ContentMode::aspectFill);
        held.waitUntilDecoding();
        manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {}, into(answers));
        drainRequests(1);  // the held preparation keeps one thread
        EXPECT_EQ(held.decodes(), 1);  // the request waits for that picture
        dispatch::drainMain();
        EXPECT_TRUE(answers.empty());
        held.release();
        manager.waitForCaching();
        EXPECT_EQ(held.decodes(), 1);
    }
    dispatch::runMainLoop([&] { return !answers.empty(); });
    expectOnePreparedPicture(answers);
    EXPECT_EQ(manager.cachedImageCount(), 1u);
}

// A request queued behind busy threads while its picture was being
// prepared answers with the kept picture once a thread takes it.
TEST_F(Images, ARequestQueuedWhileItsPictureIsPreparedGetsTheKeptOne) {
    auto a = addPhoto(400, 300);
    CachingImageManager manager(library);
    std::vector<Answer> answers;
    HeldDecode decode;
    manager.startCachingImages({a}, {200, 200}, ContentMode::aspectFill);
    decode.waitUntilDecoding();
    {
        HeldPool held;  // every other thread, and one gate more in the queue
        manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {}, into(answers));
        decode.release();
        manager.waitForCaching();
        EXPECT_EQ(manager.cachedImageCount(), 1u);
    }
    dispatch::runMainLoop([&] { return !answers.empty(); });
    expectOnePreparedPicture(answers);
    EXPECT_EQ(decode.decodes(), 1);
}

// A request that takes over a queued preparation stands for it while it
// decodes: a later request joins it and waitForCaching waits for it.
TEST_F(Images, ARequestTakingOverAPreparationIsWaitedForAndJoined) {
    auto a = addPhoto(400, 300);
    CachingImageManager manager(library);
    std::vector<Answer> answers;
    auto answer = [&](std::optional<imageio::Image> image, const RequestInfo& info) {
        answers.push_back({std::move(image), info, true});
    };
    {
        HeldDecode held;
        std::optional<HeldPool> pool(std::in_place);
        manager.startCachingImages({a}, {200, 200}, ContentMode::aspectFill);
        manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {}, answer);
        pool->releaseOne();  // the request goes first and takes the preparation over
        held.waitUntilDecoding();
        EXPECT_EQ(manager.preparationsPending(), 1u);
        manager.requestImage(a, {200, 200}, ContentMode::aspectFill, {}, answer);
        pool.reset();
        drainRequests(1);
        EXPECT_EQ(held.decodes(), 1);  // the second request waits for the first's picture
        held.release();
        manager.waitForCaching();
        EXPECT_EQ(manager.cachedImageCount(), 1u);  // kept by the time the wait returns
    }
    auto finals = [&] { return std::count_if(answers.begin(), answers.end(), [](const Answer& x) { return !x.info.degraded; }); };
    dispatch::runMainLoop([&] { return finals() == 2; });
    for (const auto& x : answers) {
        ASSERT_TRUE(x.image);
        if (!x.info.degraded) {
            EXPECT_EQ(x.image->size(), (Size{267, 200}));
        }
    }
}

TEST_F(Images, TheCacheKeepsTheMostRecentlyUsedWithinItsBudget) {
    auto a = addPhoto(400, 300), b = addPhoto(400, 300), c = addPhoto(400, 300);
    CachingImageManager manager(library);
    manager.setCacheLimit(2 * 267 * 200 * 4);  // two pictures
    manager.startCachingImages({a, b}, {200, 200}, ContentMode::aspectFill);
    manager.waitForCaching();
    ASSERT_EQ(manager.cachedImageCount(), 2u);
    ASSERT_EQ(request(manager, a, {200, 200}, ContentMode::aspectFill).size(), 1u);  // a used last
    manager.startCachingImages({c}, {200, 200}, ContentMode::aspectFill);
    manager.waitForCaching();
    EXPECT_EQ(manager.cachedImageCount(), 2u);
    // a is still prepared (answered without the work pool); b went.
    std::atomic<int> pictureReads{0};
    ImageManager::setDecodeHookForTesting([&](const std::string&) { ++pictureReads; });
    EXPECT_EQ(request(manager, a, {200, 200}, ContentMode::aspectFill).size(), 1u);
    EXPECT_EQ(pictureReads, 0);
    request(manager, b, {200, 200}, ContentMode::aspectFill);
    EXPECT_EQ(pictureReads, 1);
    ImageManager::setDecodeHookForTesting({});
}

// A small picture once decoded is kept beside the library: asked for again
// (by another manager, or after a restart) it is read from there, at once
// final; a larger one is decoded from the photo again. An asset's small
// pictures go with it.
TEST_F(Images, SmallPicturesAskedForAgainComeFromTheLibrarysOwnCopies) {
    auto asset = addTurnedPhoto(2000, 1500);  // shown 1500 x 2000
    ASSERT_TRUE(asset);
    dropStoredPictures();
    // Each time through a new manager: nothing kept in memory.
    auto fresh = [&](Size target) {
        ImageManager manager(library);
        return request(manager, asset, target, ContentMode::aspectFill);
    };
    auto first = fresh({300, 300});
    ASSERT_EQ(first.size(), 2u);  // a quick picture, then the final one
    const auto& decoded = *first.back().image;
    EXPECT_EQ(decoded.size(), (Size{300, 400}));
    EXPECT_EQ(decoded.orientation(), imageio::Orientation::right);

    auto again = fresh({300, 300});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].info.degraded);
    ASSERT_TRUE(again[0].image);
    const auto& kept = *again[0].image;
    EXPECT_EQ(kept.size(), decoded.size());
    EXPECT_EQ(kept.orientation(), imageio::Orientation::right);
    for (auto [x, y] : {std::pair{20, 20}, {380, 20}, {200, 150}, {20, 280}}) {
        auto p = kept.pixel(x, y), q = decoded.pixel(x, y);
        EXPECT_NEAR(p.r, q.r, 12);
        EXPECT_NEAR(p.g, q.g, 12);
        EXPECT_NEAR(p.b, q.b, 12);
    }
    // Smaller sizes come from the same copy; larger ones from the photo.
    EXPECT_EQ(fresh({150, 150}).size(), 1u);
    auto large = fresh({900, 900});
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large.back().image->size(), (Size{900, 1200}));

    const auto copies = library->folder() / "Thumbnails" / asset->localIdentifier;
    EXPECT_TRUE(std::filesystem::exists(copies));
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({asset}); }));
    EXPECT_FALSE(std::filesystem::exists(copies));
}

// Photos larger than a copy and movies get their copy in the background
// when added: the first request for a cell's picture reads it (final at
// once, the movie not opened again). Small photos get none.
TEST_F(Images, LargePhotosAndMoviesGetTheirSmallPictureWhenAdded) {
    std::atomic<int> frames{0};
    setVideoFrameProvider([&](const std::filesystem::path&, int side) {
        ++frames;
        return imageio::Image::filled(side, side * 3 / 4, 0.2, 0.4, 0.6);
    });
    const auto clip = scratch("clip.mov");
    photostest::writeMovie(clip, "qt  ", 640, 480, 30, 2);
    auto large = addTurnedPhoto(2000, 1500);  // shown 1500 x 2000
    auto small = addPhoto(400, 300);
    std::string movieId;
    ASSERT_FALSE(library->performChangesAndWait(
        [&](ChangeTransaction& t) { movieId = t.creationRequestForAssetFromVideo(clip).identifier; }));
    auto movie = library->fetchAssets(std::vector<std::string>{movieId}).firstObject();
    ASSERT_TRUE(large && small && movie);
    ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));

    auto copies = [&](const AssetRef& asset) {
        std::vector<imageio::Size> sizes;
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(library->folder() / "Thumbnails" / asset->localIdentifier, ec))
            if (auto source = imageio::ImageSource::createFromFile(file.path())) sizes.push_back(*source->pixelSize());
        return sizes;
    };
    EXPECT_EQ(copies(large), (std::vector<Size>{Size{512, 384}}));  // stored pixels, longer side 512
    EXPECT_EQ(copies(movie), (std::vector<Size>{Size{512, 384}}));
    EXPECT_TRUE(copies(small).empty());
    EXPECT_EQ(frames, 1);

    ImageManager manager(library);
    auto cell = request(manager, large, {300, 300}, ContentMode::aspectFill);
    ASSERT_EQ(cell.size(), 1u);  // from the photo a quick picture would come first
    ASSERT_TRUE(cell[0].image);
    EXPECT_EQ(cell[0].image->size(), (Size{300, 400}));
    EXPECT_EQ(cell[0].image->orientation(), imageio::Orientation::right);
    auto frame = request(manager, movie, {200, 200}, ContentMode::aspectFit);
    ASSERT_TRUE(frame.back().image);
    EXPECT_EQ(frame.back().image->size(), (Size{200, 150}));
    EXPECT_EQ(frames, 1);
    setVideoFrameProvider({});
}

TEST_F(Images, DataVideoAndLivePhotoRequests) {
    std::filesystem::path clip = scratch("clip.mov"), live = scratch("live.mov");
    photostest::writeMovie(clip, "qt  ", 640, 480, 30, 2);
    photostest::writeMovie(live, "qt  ", 640, 480, 30, 2);
    foundation::Data stored = photostest::jpeg(60, 40, 6);
    std::string photoId, videoId, liveId;
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        auto& p = t.creationRequestForAsset();
        p.addResource(ResourceType::photo, stored);
        photoId = p.identifier;
        videoId = t.creationRequestForAssetFromVideo(clip).identifier;
        auto& l = t.creationRequestForAsset();
        l.addResource(ResourceType::photo, photostest::jpeg(60, 40));
        l.addResource(ResourceType::pairedVideo, live);
        liveId = l.identifier;
    }));
    auto get = [&](const std::string& id) { return library->fetchAssets(std::vector<std::string>{id}).firstObject(); };
    ImageManager manager(library);
    bool done = false;
    manager.requestImageDataAndOrientation(get(photoId), {}, [&](auto data, const std::string& uti, imageio::Orientation o, const RequestInfo&) {
        EXPECT_EQ(data, stored);
        EXPECT_EQ(uti, "public.jpeg");
        EXPECT_EQ(o, imageio::Orientation::right);
        done = true;
    });
    dispatch::runMainLoop([&] { return done; });

    int answered = 0;
    manager.requestVideo(get(videoId), {}, [&](std::optional<VideoFile> file, const RequestInfo&) {
        ASSERT_TRUE(file);
        EXPECT_EQ(file->uniformTypeIdentifier, "com.apple.quicktime-movie");
        EXPECT_TRUE(std::filesystem::exists(file->path));
        ++answered;
    });
    manager.requestVideo(get(photoId), {}, [&](std::optional<VideoFile> file, const RequestInfo& info) {
        EXPECT_FALSE(file);  // a photo has no movie, and that is no error
        EXPECT_FALSE(info.error);
        ++answered;
    });
    manager.requestLivePhoto(get(liveId), {30, 30}, ContentMode::aspectFit, {}, [&](std::optional<LivePhoto> live, const RequestInfo&) {
        ASSERT_TRUE(live);
        EXPECT_EQ(live->still.size(), (Size{30, 20}));
        EXPECT_TRUE(std::filesystem::exists(live->pairedVideo));
        ++answered;
    });
    dispatch::runMainLoop([&] { return answered == 3; });

    // Movie frames come from the registered provider.
    auto none = request(manager, get(videoId), {64, 64}, ContentMode::aspectFit);
    EXPECT_FALSE(none.back().image);
    EXPECT_TRUE(none.back().info.error);
    setVideoFrameProvider([](const std::filesystem::path&, int side) { return imageio::Image::filled(side, side * 3 / 4, 1, 1, 1); });
    auto frame = request(manager, get(videoId), {64, 64}, ContentMode::aspectFit);
    ASSERT_TRUE(frame.back().image);
    EXPECT_EQ(frame.back().image->pixelWidth(), 64);
    setVideoFrameProvider({});
}

// A cancelled request hears it once: no picture, the cancelled flag and
// error; never its picture, whether its work had not run yet or its
// answer was already on its way to the main queue.
TEST_F(Images, ACancelledRequestIsAnsweredOnceAsCancelled) {
    auto asset = addPhoto(400, 300);
    ImageManager manager(library);
    for (bool answerQueued : {false, true}) {
        std::vector<Answer> answers;
        ImageRequestOptions options;
        options.deliveryMode = ImageRequestOptions::DeliveryMode::highQualityFormat;
        RequestID id = manager.requestImage(asset, {100, 100}, ContentMode::aspectFit, options,
                                            [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                                answers.push_back({std::move(image), info, true});
                                            });
        if (answerQueued) drainRequests(0);  // the picture waits on the main queue
        manager.cancelImageRequest(id);
        manager.cancelImageRequest(id);  // twice: still one answer
        bool later = false;
        manager.requestImage(asset, {10, 10}, ContentMode::aspectFit, {},
                             [&](auto, const RequestInfo& info) { later = !info.degraded; });
        dispatch::runMainLoop([&] { return later; });  // requests are answered in order
        drainRequests(0);
        dispatch::drainMain();
        ASSERT_EQ(answers.size(), 1u) << answerQueued;
        EXPECT_FALSE(answers[0].image);
        EXPECT_TRUE(answers[0].info.cancelled);
        EXPECT_EQ(answers[0].info.requestID, id);
        ASSERT_TRUE(answers[0].info.error);
        EXPECT_EQ(answers[0].info.error->code, ErrorCode::userCancelled);
    }
    // One answered for good is not cancelled after it.
    std::vector<Answer> answers;
    RequestID done = manager.requestImage(asset, {50, 50}, ContentMode::aspectFit, {},
                                          [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                              answers.push_back({std::move(image), info, true});
                                          });
    dispatch::runMainLoop([&] { return !answers.empty() && !answers.back().info.degraded; });
    const auto count = answers.size();
    manager.cancelImageRequest(done);
    drainRequests(0);
    dispatch::drainMain();
    EXPECT_EQ(answers.size(), count);
    EXPECT_FALSE(answers.back().info.cancelled);
}

// A cell reused in a fling cancels its earlier picture: one cancelled
// before its work starts is never decoded; the others still are.
TEST_F(Images, ARequestCancelledBeforeItStartsNeverDecodes) {
    auto a = addPhoto(400, 300), b = addPhoto(400, 300);
    ImageManager manager(library);
    std::vector<std::string> decoded;
    std::mutex decodedMutex;
    ImageManager::setDecodeHookForTesting([&](const std::string& id) {
        std::lock_guard lock(decodedMutex);
        decoded.push_back(id);
    });
    int answersOfA = 0;
    std::optional<imageio::Image> pictureOfB;
    {
        HeldPool held;
        RequestID first = manager.requestImage(a, {100, 100}, ContentMode::aspectFill, {},
                                               [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                                   EXPECT_FALSE(image);
                                                   EXPECT_TRUE(info.cancelled);
                                                   ++answersOfA;
                                               });
        manager.requestImage(b, {100, 100}, ContentMode::aspectFill, {},
                             [&](std::optional<imageio::Image> image, const RequestInfo& info) {
                                 if (!info.degraded) pictureOfB = std::move(image);
                             });
        manager.cancelImageRequest(first);
    }
    dispatch::runMainLoop([&] { return pictureOfB.has_value(); });
    drainRequests(0);
    dispatch::drainMain();
    ImageManager::setDecodeHookForTesting({});
    EXPECT_EQ(answersOfA, 1);  // told it was cancelled, no picture
    EXPECT_EQ(decoded, std::vector<std::string>{b->localIdentifier});
}

}  // namespace
