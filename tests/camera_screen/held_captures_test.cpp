// Photos and clips taken on the running camera screen in each of the four
// ways a phone is held, and front-camera photos cropped to a ratio: each is
// stored so that, turned by its own tag (the photo's orientation, the
// movie's track transform), it shows the scene the camera saw upright.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/capture/scene.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/motion/motion_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/capture/upright_scene.h"

namespace {

namespace S = quorin::MainSettings;

using uprighttest::expectUpright;
using uprighttest::Hold;
using uprighttest::kHolds;
using uprighttest::sampler;

class HeldCaptures : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.selectedFileFormatId = 0;  // JPEG
        capture::scene::setMotionEnabled(false);
    }
    void TearDown() override {
        motion::SimulatedMotion::shared().reset();
        capture::scene::resetForTesting();
    }

    void running(int tag) {
        showRunning(tag);
        settle(ui::ViewController::transitionDuration + 1.0);
    }
    // The phone held so, read by the screen's own sensor updates.
    void hold(const Hold& h) {
        motion::SimulatedMotion::shared().setAcceleration(h.gravity);
        settle(1.6);
    }
    void tapShutter() { ui::TouchDriver(*window).tap(*screen->shutterButton); }
    photos::AssetRef newest(std::size_t count) {
        manager().sessionQueue().sync([] {});
        clock.advance(3.0);
        manager().waitForPhotoCaptures();
        for (int round = 0; round < 100 && manager().photoLibrary()->fetchAssets().count() < count; ++round) settle(0.1);
        auto assets = manager().photoLibrary()->fetchAssets();
        EXPECT_EQ(assets.count(), count);
        return assets.count() == count ? assets.lastObject() : nullptr;
    }
    // The scene as the active camera sees it now, rendered upright in the
    // hold at the shape of the uncropped picture (`width` x `height`).
    pix::PixelBufferRef sceneUpright(capture::VideoOrientation upright, int width, int height) {
        return uprighttest::sceneUpright(device().frameView(0, 0), upright, width, height);
    }
    // The stored photo as its tag shows it, checked against the scene.
    void expectPhotoUpright(const photos::AssetRef& photo, const Hold& h, const std::string& shot) {
        ASSERT_TRUE(photo);
        auto file = manager().photoLibrary()->resourceFile(photo, photos::ResourceType::photo);
        ASSERT_TRUE(file);
        auto source = imageio::ImageSource::createFromFile(file->path);
        ASSERT_TRUE(source);
        auto shown = source->createThumbnail(320, true);  // as its tag shows it
        ASSERT_TRUE(shown);
        keepPicture(*shown, shot);
        const double aspect = double(shown->pixelWidth()) / shown->pixelHeight();
        if (std::abs(aspect - 1) > 0.01) {
            EXPECT_EQ(aspect > 1, h.landscape) << "the shape of the hold";
        }
        auto scene = h.landscape ? sceneUpright(h.upright, 160, 120) : sceneUpright(h.upright, 120, 160);
        expectUpright(sampler(*shown), aspect, *scene);
    }
};

TEST_F(HeldCaptures, APhotoInEachHoldIsStoredUprightByItsTag) {
    running(0);
    std::size_t count = manager().photoLibrary()->fetchAssets().count();
    for (const auto& h : kHolds) {
        SCOPED_TRACE(h.name);
        hold(h);
        tapShutter();
        expectPhotoUpright(newest(++count), h, std::string("held_photo_") + h.name);
    }
}

// Video records through the movie file output, time-lapse through the
// writer: both in each hold.
TEST_F(HeldCaptures, AClipInEachHoldPlaysUprightByItsTrackTransform) {
    for (int tag : {5, 9}) {
        running(tag);
        std::size_t count = manager().photoLibrary()->fetchAssets().count();
        for (const auto& h : kHolds) {
            SCOPED_TRACE(std::string(h.name) + " in mode " + std::to_string(tag));
            hold(h);
            tapShutter();
            settle(0.6);
            for (int i = 0; i < 30; ++i) {
                manager().session().deliverFrames(1);
                manager().dataOutputQueue().sync([] {});
            }
            clock.advance(0.5);
            tapShutter();
            auto clip = newest(++count);
            ASSERT_TRUE(clip);
            auto file = manager().photoLibrary()->resourceFile(clip, photos::ResourceType::video);
            ASSERT_TRUE(file);
            auto generator = media::AssetImageGenerator::make(media::Asset::make(file->path));
            generator->appliesPreferredTrackTransform = true;
            generator->maximumSize = {480, 480};
            auto frame = generator->copyImage(media::MediaTime::zero());
            ASSERT_TRUE(frame);
            const auto& shown = **frame;
            const double aspect = double(shown.width()) / shown.height();
            EXPECT_EQ(aspect > 1, h.landscape) << "the shape of the hold";
            if (auto picture = imageio::imageFromPixelBuffer(shown))
                keepPicture(*picture, "held_clip_" + std::to_string(tag) + "_" + h.name);
            auto scene = sceneUpright(h.upright, shown.width() / 3, shown.height() / 3);
            expectUpright(sampler(shown), aspect, *scene);
        }
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// The front camera held sideways, either way, with a crop ratio (all but
// the uncropped 4:3 are cut alike: 1:1 and 16:9 stand for them).
TEST_F(HeldCaptures, ACroppedFrontCameraPhotoInLandscapeIsStoredUpright) {
    running(0);
    ui::TouchDriver(*window).tap(*screen->fronCamerButton);
    settle(1.0);
    ASSERT_EQ(device().position(), capture::DevicePosition::front);
    std::size_t count = manager().photoLibrary()->fetchAssets().count();
    for (const auto& h : {kHolds[2], kHolds[3]}) {
        for (int ratio : {0, 6}) {
            SCOPED_TRACE(std::string(h.name) + ", ratio " + std::to_string(ratio));
            S::defaultSettings.currentAspectratioId = ratio;
            hold(h);
            tapShutter();
            expectPhotoUpright(newest(++count), h, "held_front_photo_" + std::string(h.name) + "_" + std::to_string(ratio));
        }
    }
}

}  // namespace
