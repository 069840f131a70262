// The camera screen when the application quits in the middle of an HDR
// bracket: the bracket cannot reach the HDR editor any more, so what the
// camera took is kept as photos in the library and the console says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "camera_screen/hdr_bracket_controller.h"
#include "hdr/edit/hdr_edit_view.h"
#include "hdr/opencv_wrapper.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class Quitting : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerHDREditView();
    }
    // HDR mode on a running session: 0 the automatic bracket, 1 single manual shots.
    void inHDRMode(int capture) {
        S::defaultSettings.isHDRManual = capture;
        showRunning(4);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
    }
    void shoot() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
    }
    std::size_t photos() { return manager().photoLibrary()->fetchAssets().count(); }
    bool editorShown() const {
        auto* shown = nav->presentedViewController();
        if (!shown) shown = screen->presentedViewController();
        return dynamic_cast<quorin::HDREditView*>(shown) != nullptr;
    }
    // The exposure time of each photo added since `before`; each says what
    // any photo of its capture says of itself (the camera, its ISO, the date
    // taken), so that a rebuild of the library dates it by its capture.
    std::vector<double> keptExposureTimes(std::size_t before) {
        std::vector<double> times;
        auto library = manager().photoLibrary();
        auto assets = library->fetchAssets();
        for (std::size_t i = before; i < assets.count(); ++i) {
            auto file = library->resourceFile(assets.object(i), photos::ResourceType::photo);
            auto source = file ? imageio::ImageSource::createFromFile(file->path) : std::nullopt;
            if (!source) {
                ADD_FAILURE() << "photo " << i << " has no picture";
                continue;
            }
            const foundation::PlistValue properties = source->properties();
            const auto* exif = properties.find("{Exif}");
            const auto* tiff = properties.find("{TIFF}");
            EXPECT_TRUE(exif && exif->find("ISOSpeedRatings") && exif->find("DateTimeOriginal")) << i;
            EXPECT_TRUE(tiff && tiff->find("Make") && tiff->find("Model")) << i;
            const auto* time = exif ? exif->find("ExposureTime") : nullptr;
            times.push_back(time && time->get<double>() ? *time->get<double>() : 0);
        }
        return times;
    }
    foundation::ConsoleCapture console;
};

TEST_F(Quitting, ABracketInFlightIsKeptAsItsThreeFramesWithoutOpeningTheEditor) {
    inHDRMode(0);
    const std::size_t before = photos();
    shoot();
    screen->finishCapturesForQuit();
    EXPECT_FALSE(editorShown()) << "no merge holds the quit";
    EXPECT_EQ(photos(), before + 3);
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 3 of its 3 frames kept as photos"));
    auto times = keptExposureTimes(before);
    ASSERT_EQ(times.size(), 3u);
    std::sort(times.begin(), times.end());
    EXPECT_GT(times[0], 0);
    EXPECT_LT(times[0], times[2]) << "each frame its own exposure";
    settle(1.0);
    EXPECT_FALSE(editorShown());
}

// The bracket reached the editor, whose merge runs: the quit stops the merge
// where it is rather than waiting for it, and keeps the frames.
TEST_F(Quitting, ABracketTheEditorIsMergingIsKeptAsItsFramesAndTheMergeStops) {
    inHDRMode(0);
    const std::size_t before = photos();
    // The merge's first pass holds until the quit has come.
    std::atomic<int> passes{0};
    std::promise<void> merging, quitDone;
    std::shared_future<void> quit = quitDone.get_future().share();
    quorin::OpencvWrapper::setFusionMergeObserverForTesting([&passes, &merging, quit](const auto&) {
        if (passes++ == 0) merging.set_value();
        quit.wait_for(std::chrono::minutes(1));
    });
    auto started = merging.get_future();
    // However the test ends, the held pass is let go and the merges go
    // unobserved again.
    std::shared_ptr<void> letGo(nullptr, [&quitDone, quit](void*) {
        if (quit.wait_for(std::chrono::seconds(0)) != std::future_status::ready) quitDone.set_value();
        quorin::OpencvWrapper::setFusionMergeObserverForTesting({});
    });
    shoot();
    // The clock and the queues move until the editor merges; a short wait
    // each round, since the held merge never lets the queues settle.
    for (int round = 0; round < 600 && started.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
         ++round) {
        clock.advance(0.1);
        dispatch::settle(0.2);
    }
    ASSERT_EQ(started.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the editor merges";
    ASSERT_TRUE(editorShown());

    screen->finishCapturesForQuit();
    quitDone.set_value();
    EXPECT_EQ(photos(), before + 3);
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 3 of its 3 frames kept as photos"));
    settle(1.0);
    EXPECT_EQ(passes.load(), 1) << "the merge went no further";
    EXPECT_TRUE(console.contains("hdrFusion stopped"));
    EXPECT_EQ(photos(), before + 3);
}

TEST_F(Quitting, TheManualFramesTakenSoFarAreKept) {
    inHDRMode(1);
    const std::size_t before = photos();
    for (std::size_t frame = 1; frame <= 2; ++frame) {
        shoot();
        // The capture's steps run on the clock: it moves until the frame is in.
        for (int round = 0; round < 100 && screen->hdrBracket().frames().size() < frame; ++round) settle(0.1);
        ASSERT_EQ(screen->hdrBracket().frames().size(), frame);
        settle(1.0);
    }
    EXPECT_EQ(photos(), before) << "single manual frames wait for the bracket";
    screen->finishCapturesForQuit();
    EXPECT_EQ(photos(), before + 2);
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 2 of its 2 frames kept as photos"));
    for (double time : keptExposureTimes(before)) EXPECT_GT(time, 0);
}

}  // namespace
