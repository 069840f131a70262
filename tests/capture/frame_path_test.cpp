#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_source.h"
#include "platform/watch/watch_session.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capturemgrtest::ManagerTest;
using capturemgrtest::RecordingRenderer;
namespace S = quorin::MainSettings;

struct Append {
    pix::MediaTime time;
    bool video;
    pix::PixelBufferRef buffer;
};

class FramePathTest : public ManagerTest {
protected:
    FramePathTest() {
        make().setUpCaptureSession();
        manager->setWriterAppend([this](const pix::SampleBufferRef& sample, capture::Output*, capture::Output& as,
                                        const pix::PixelBufferRef& buffer) {
            appends.push_back({sample->presentationTimeStamp(), &as == manager->videoDataOutput().get(), buffer});
        });
    }
    static pix::MediaTime at(int frame) { return pix::MediaTime::make(frame, 30); }
    std::vector<Append> appends;
};

TEST_F(FramePathTest, HistogramComesAfter20SamplesThenEvery60AndSaliencyAfter20FramesThenEvery10) {
    S::defaultSettings.isHistorgramOn = true;
    S::defaultSettings.quorinModeTag = 0;
    S::runTimeValues.isThirdEyeOn = true;
    int saliencyCalls = 0;
    manager->setSaliencyAnalyzer([&](const pix::PixelBufferRef& frame) {
        ++saliencyCalls;
        EXPECT_TRUE(frame);
        return std::optional<quorin::SaliencyObservation>{};
    });
    for (int i = 1; i <= 200; ++i) feed(capturemgrtest::frame(at(i)));
    // Each image is made before the tick of its own frame.
    EXPECT_EQ(delegate->histogramAt, (std::vector<int>{19, 79, 139, 199}));
    EXPECT_EQ(delegate->histogramWidth, 64);
    std::vector<int> saliency;
    for (int n = 20; n <= 200; n += 10) saliency.push_back(n);
    EXPECT_EQ(delegate->saliencyAt, saliency);
    EXPECT_EQ(saliencyCalls, static_cast<int>(saliency.size()));
    EXPECT_EQ(delegate->frameTicks.load(), 200);
    EXPECT_TRUE(delegate->watchFrames.empty());

    // Outside photo mode the histogram counter rests; sound samples count as samples.
    S::defaultSettings.quorinModeTag = 5;
    for (int i = 0; i < 100; ++i) feed(capturemgrtest::frame(at(i)));
    S::defaultSettings.quorinModeTag = 0;
    for (int i = 0; i < 59; ++i) feedSound(capturemgrtest::sound(at(i)));
    EXPECT_EQ(delegate->histogramAt.size(), 4u);
    feedSound(capturemgrtest::sound(at(60)));  // no image in a sound sample: the sample ends
    EXPECT_EQ(delegate->histogramAt.size(), 4u);
}

TEST_F(FramePathTest, WatchGetsALowQualityJpegOfEveryFrame) {
    S::runTimeValues.isWatchViewActive = true;
    S::defaultSettings.isHistorgramOn = false;
    for (int i = 0; i < 3; ++i) feed(capturemgrtest::frame(at(i), 320, 240));
    feedSound(capturemgrtest::sound(at(3)));
    ASSERT_EQ(delegate->watchFrames.size(), 3u);
    // The first frame's tables code the later ones.
    for (const auto& jpeg : delegate->watchFrames) {
        auto image = imageio::decodeImage(jpeg);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 320);
        EXPECT_EQ(image->pixelHeight(), 240);
        EXPECT_LT(jpeg.size(), 320u * 240u / 10);
    }
    // A frame whose JPEG gets near the refit size is coded with its own
    // tables; one of that size still fits the link's payload.
    EXPECT_LE(watch::payloadSize({{"frame", foundation::Data(quorin::kWatchFrameRefitBytes, 0xA5)}}),
              watch::kMaximumPayloadBytes);
}

TEST_F(FramePathTest, TimeLapseWritesEveryFifthFrameRetimedAndNoSound) {
    S::defaultSettings.quorinModeTag = 9;
    S::runTimeValues.isWriterRecording = true;
    S::runTimeValues.timeLapseInterval = 5;
    S::runTimeValues.selectedFrameRate = 30.0;
    for (int i = 1; i <= 15; ++i) {
        feed(capturemgrtest::frame(at(i)));
        feedSound(capturemgrtest::sound(at(i)));
    }
    ASSERT_EQ(appends.size(), 3u);
    for (const auto& a : appends) EXPECT_TRUE(a.video && a.buffer);
    // The first kept frame (5/30 s) lands at 5 × 5/30 s; each later one a frame period on.
    EXPECT_NEAR(appends[0].time.seconds(), 25.0 / 30, 1e-9);
    EXPECT_EQ(appends[0].time.timescale, 30);
    EXPECT_NEAR(appends[1].time.seconds(), 26.0 / 30, 1e-9);
    EXPECT_NEAR(appends[2].time.seconds(), 27.0 / 30, 1e-9);
    // Nothing reaches the preview without a look.
    EXPECT_FALSE(preview->pixelBuffer());
}

TEST_F(FramePathTest, LiveLookRunsPreparedWithHint3AndAMissingResultDropsTheFrame) {
    S::defaultSettings.quorinModeTag = 5;
    S::runTimeValues.isWriterRecording = true;
    S::runTimeValues.isLiveFilterSelected = true;
    auto look = std::make_shared<RecordingRenderer>(200);
    manager->installFilters(look, std::make_shared<RecordingRenderer>());
    drainVideo();
    feed(capturemgrtest::frame(at(1)));
    feedSound(capturemgrtest::sound(at(1)));
    EXPECT_EQ(look->hints, std::vector<int>{3});
    ASSERT_TRUE(preview->pixelBuffer());
    EXPECT_EQ(preview->pixelBuffer()->row(0)[0], 200);
    ASSERT_EQ(appends.size(), 2u);
    EXPECT_EQ(appends[0].buffer, preview->pixelBuffer());  // the same buffer, by reference
    EXPECT_EQ(appends[0].time, at(1));                      // the captured sample's timing
    EXPECT_FALSE(appends[1].video);

    foundation::ConsoleCapture console;
    look->fail = true;
    auto shown = preview->pixelBuffer();
    feed(capturemgrtest::frame(at(2)));
    EXPECT_TRUE(console.contains("Unable to filter video buffer"));
    EXPECT_EQ(preview->pixelBuffer(), shown);
    EXPECT_EQ(appends.size(), 2u);
}

// The replaced live renderer is reset; a photo renderer is left to the
// photo requests, which reset it after each still (one may be rendering).
TEST_F(FramePathTest, InstallingLooksResetsTheReplacedLiveRendererOnceAndClearingEmptiesBothSlots) {
    auto video1 = std::make_shared<RecordingRenderer>(), photo1 = std::make_shared<RecordingRenderer>();
    auto video2 = std::make_shared<RecordingRenderer>(), photo2 = std::make_shared<RecordingRenderer>();
    manager->installFilters(video1, photo1);
    manager->installFilters(video2, photo2);
    drainVideo();
    EXPECT_EQ(video1->resets, 1);
    EXPECT_EQ(photo1->resets, 0);
    EXPECT_EQ(video2->resets, 0);
    EXPECT_EQ(manager->videoFilter(), video2);
    EXPECT_EQ(manager->photoFilter(), photo2);
    manager->clearFilters();
    EXPECT_EQ(video2->resets, 1);
    EXPECT_EQ(photo2->resets, 0);
    EXPECT_FALSE(manager->videoFilter());
    EXPECT_FALSE(manager->photoFilter());
}

TEST_F(FramePathTest, NDVideoStacksTheFirstFrameOnItselfAndRecordsOnlyLaterOnes) {
    S::defaultSettings.quorinModeTag = 6;
    S::runTimeValues.isWriterRecording = true;
    S::runTimeValues.isNDVideoRecording = true;
    foundation::ConsoleCapture console;
    feed(capturemgrtest::frame(at(1), 64, 48, 100));
    auto first = manager->currentPixelBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(preview->pixelBuffer(), first);
    // A frame stacked on itself keeps its value.
    EXPECT_NEAR(first->row(10)[40], 100, 1);
    EXPECT_TRUE(appends.empty());
    EXPECT_EQ(console.count("blendedBuffer 1"), 1u);
    EXPECT_EQ(manager->currentBufferMetaData().count("ExposureTime"), 1u);

    feed(capturemgrtest::frame(at(2), 64, 48, 200));
    EXPECT_EQ(console.count("blendedBuffer 2"), 1u);
    ASSERT_EQ(appends.size(), 1u);
    EXPECT_EQ(appends[0].buffer, manager->currentPixelBuffer());
    EXPECT_NE(manager->currentPixelBuffer(), first);

    manager->clearStackedFrame();
    EXPECT_FALSE(manager->currentPixelBuffer());
}

// The ND seconds setting is the stack's averaging length, read on every
// frame: the result moves 1/seconds of the way to each new frame, and a
// change counts from the next frame on.
TEST_F(FramePathTest, NDSecondsSteerEveryStackedFrameAndAChangeCountsFromTheNextFrame) {
    S::defaultSettings.quorinModeTag = 1;
    S::runTimeValues.isNDCaptureRunning = true;
    struct Step {
        float seconds;
        std::uint8_t grey;
        int stacked;
    } steps[] = {
        {5, 100, 100},  // the first frame starts the stack
        {5, 200, 120},  // 100 + (200 - 100) / 5
        {2, 200, 160},  // 120 + 80 / 2
        {4, 0, 120},    // 160 - 160 / 4
        {1, 30, 30},    // one second or less: the frame alone
    };
    int frameNumber = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(frameNumber);
        S::defaultSettings.selectedNDsecondValue = step.seconds;
        feed(capturemgrtest::frame(at(++frameNumber), 64, 48, step.grey));
        auto stacked = manager->currentPixelBuffer();
        ASSERT_TRUE(stacked);
        EXPECT_NEAR(stacked->row(10)[40], step.stacked, 1);
        EXPECT_EQ(preview->pixelBuffer(), stacked);
    }
}

TEST_F(FramePathTest, WithoutADelegateFramesStillReachThePreview) {
    manager->setDelegate(nullptr);
    S::runTimeValues.isLiveFilterSelected = true;
    S::runTimeValues.isThirdEyeOn = true;
    manager->setVideoFilter(std::make_shared<RecordingRenderer>(7));
    for (int i = 0; i < 30; ++i) feed(capturemgrtest::frame(at(i)));
    ASSERT_TRUE(preview->pixelBuffer());
    EXPECT_EQ(preview->pixelBuffer()->row(0)[0], 7);
    EXPECT_EQ(delegate->frameTicks.load(), 0);
}

// Frames flow from the running session while the test thread swaps looks.
TEST_F(FramePathTest, LooksCanBeInstalledAndClearedWhileFramesFlow) {
    S::runTimeValues.isLiveFilterSelected = true;
    manager->session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    manager->startSession();
    drainSession();
    std::atomic<bool> done{false};
    std::thread frames([&] {
        while (!done) manager->session().deliverFrames(1);
    });
    std::vector<std::shared_ptr<RecordingRenderer>> looks;
    for (int i = 0; i < 40; ++i) {
        looks.push_back(std::make_shared<RecordingRenderer>(static_cast<std::uint8_t>(i)));
        if (i % 3 == 2)
            manager->clearFilters();
        else
            manager->installFilters(looks.back(), std::make_shared<RecordingRenderer>());
        if (i % 5 == 0) manager->setVideoFilter(std::make_shared<RecordingRenderer>());
    }
    drainVideo();
    while (delegate->frameTicks.load() < 5) manager->dataOutputQueue().sync([] {});
    done = true;
    frames.join();
    drainVideo();
    EXPECT_GT(delegate->frameTicks.load(), 0);
    EXPECT_EQ(manager->videoFilter(), looks.back());
    // Every other look either was replaced and let go of its preparation or
    // never got in (a clear or a set dropped its queued install).
    for (std::size_t i = 0; i + 1 < looks.size(); ++i) EXPECT_FALSE(looks[i]->isPrepared()) << i;
}

// A clear or a set wins over the installs queued before it; a renderer
// installed over itself keeps its preparation, one replaced is reset.
TEST_F(FramePathTest, AClearDropsInstallsQueuedBeforeItAndAReinstallKeepsThePreparation) {
    S::runTimeValues.isLiveFilterSelected = true;
    auto look = std::make_shared<RecordingRenderer>(9);
    auto photo = std::make_shared<RecordingRenderer>();
    {
        // The data queue is busy with a frame while the screen installs and clears.
        std::promise<void> open;
        manager->dataOutputQueue().async([opened = open.get_future().share()] { opened.wait(); });
        manager->installFilters(look, photo);
        manager->clearFilters();
        open.set_value();
    }
    drainVideo();
    EXPECT_FALSE(manager->videoFilter());
    EXPECT_FALSE(manager->photoFilter());
    {
        std::promise<void> open;
        manager->dataOutputQueue().async([opened = open.get_future().share()] { opened.wait(); });
        manager->installFilters(look, photo);
        manager->setVideoFilter(nullptr);
        open.set_value();
    }
    drainVideo();
    EXPECT_FALSE(manager->videoFilter());
    EXPECT_EQ(manager->photoFilter(), photo);

    manager->installFilters(look, photo);
    drainVideo();
    feed(capturemgrtest::frame(at(1)));
    ASSERT_TRUE(look->isPrepared());
    for (int i = 0; i < 3; ++i) manager->installFilters(look, photo);
    drainVideo();
    feed(capturemgrtest::frame(at(2)));
    EXPECT_EQ(look->resets, 0);
    EXPECT_EQ(look->hints.size(), 1u);
    EXPECT_EQ(preview->pixelBuffer()->row(0)[0], 9);
    manager->installFilters(std::make_shared<RecordingRenderer>(), photo);
    drainVideo();
    EXPECT_EQ(look->resets, 1);
    EXPECT_EQ(photo->resets, 0);
}


// The depth modes: video frames and depth maps reach the manager together
// through the output synchroniser.
class DepthFramePathTest : public ManagerTest {
protected:
    DepthFramePathTest() {
        S::defaultSettings.quorinModeTag = 10;
        make().setUpCaptureSession();
        manager->selectCamera(capture::DeviceType::builtInDualWideCamera, capture::DevicePosition::back);
        drainSession();
        dispatch::drainMain();
        manager->setWriterAppend([this](const pix::SampleBufferRef& sample, capture::Output*, capture::Output& as,
                                        const pix::PixelBufferRef& buffer) {
            appends.push_back({sample->presentationTimeStamp(), &as == manager->videoDataOutput().get(), buffer});
        });
        manager->installFilters(look, std::make_shared<RecordingRenderer>());
        manager->depthMixFilter().intensity = 0.5f;
        drainVideo();
    }
    // Depth 1 m in the top half of the map, 3 m in the bottom half.
    static capture::DepthData twoPlanes(pix::PixelFormat type = pix::PixelFormat::depthFloat32) {
        auto map = pix::PixelBuffer::create(48, 64, type);
        for (int y = 0; y < 64; ++y) {
            float value = y < 32 ? 1.0f : 3.0f;
            for (int x = 0; x < 48; ++x) std::memcpy(map->row(y) + x * 4, &value, 4);
        }
        return capture::DepthData(map, true, capture::DepthDataAccuracy::absolute);
    }
    // Hands one synchronised frame (and its map, if any) to the manager.
    void deliver(const pix::SampleBufferRef& sample, std::optional<capture::DepthData> depth) {
        auto synchronizer = manager->outputSynchronizer();
        ASSERT_TRUE(synchronizer);
        synchronizer->collect(manager->videoDataOutput().get(), capture::SynchronizedSampleBufferData{sample});
        if (depth)
            synchronizer->collect(manager->depthDataOutput().get(),
                                  capture::SynchronizedDepthData{std::move(depth), sample->presentationTimeStamp()});
        synchronizer->flush();
        drainVideo();
    }
    // The blue levels the preview shows.
    std::set<int> shownLevels() const {
        std::set<int> levels;
        auto shown = preview->pixelBuffer();
        for (int y = 0; shown && y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x) levels.insert(shown->row(y)[x * 4]);
        return levels;
    }

    static pix::MediaTime at(int frame) { return pix::MediaTime::make(frame, 30); }
    std::shared_ptr<RecordingRenderer> look = std::make_shared<RecordingRenderer>(200);
    std::vector<Append> appends;
};

TEST_F(DepthFramePathTest, TheEffectIsMixedInByDepthAndReachesThePreviewAndTheDepthVideo) {
    S::runTimeValues.isDepthEffectActive = true;
    auto frame = capturemgrtest::frame(at(1), 64, 48, 90);
    deliver(frame, twoPlanes());
    ASSERT_TRUE(preview->pixelBuffer());
    EXPECT_NE(preview->pixelBuffer(), frame->imageBuffer());
    const auto levels = shownLevels();
    EXPECT_TRUE(levels.count(90)) << "the near plane keeps the picture";
    EXPECT_TRUE(levels.count(200)) << "the far plane shows the effect";
    EXPECT_TRUE(appends.empty());  // not recording

    foundation::ConsoleCapture console;
    S::runTimeValues.isWriterRecording = true;
    deliver(capturemgrtest::frame(at(2), 64, 48, 90), twoPlanes(pix::PixelFormat::disparityFloat32));
    EXPECT_TRUE(console.contains("writing depth video"));
    ASSERT_EQ(appends.size(), 1u);
    EXPECT_TRUE(appends[0].video);
    EXPECT_EQ(appends[0].time, at(2));
    EXPECT_EQ(appends[0].buffer, preview->pixelBuffer());  // the mix, not the camera frame
}

TEST_F(DepthFramePathTest, AMapOfAnotherFormatOrNoMapLeavesThePreviewAsItIs) {
    S::runTimeValues.isDepthEffectActive = true;
    S::runTimeValues.isWriterRecording = true;
    foundation::ConsoleCapture console;
    deliver(capturemgrtest::frame(at(1)), capture::DepthData(pix::PixelBuffer::create(48, 64, pix::PixelFormat::bgra32),
                                                             true, capture::DepthDataAccuracy::absolute));
    deliver(capturemgrtest::frame(at(2)), std::nullopt);
    EXPECT_FALSE(preview->pixelBuffer());
    EXPECT_TRUE(appends.empty());
    EXPECT_FALSE(console.contains("writing depth video"));
    EXPECT_EQ(look->renders, 0);
}

TEST_F(DepthFramePathTest, WithoutADepthEffectFramesPassUnfiltered) {
    S::runTimeValues.isDepthEffectActive = false;
    S::runTimeValues.isWriterRecording = true;
    auto frame = capturemgrtest::frame(at(1), 64, 48, 90);
    deliver(frame, twoPlanes());
    EXPECT_EQ(preview->pixelBuffer(), frame->imageBuffer());
    EXPECT_EQ(look->renders, 0);
    EXPECT_TRUE(appends.empty());
}

}  // namespace
