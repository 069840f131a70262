// Photos and clips taken on the running camera screen in each of the four
// ways a phone is held, and front-camera photos cropped to a ratio: each is
// stored so that, turned by its own tag (the photo's orientation, the
// movie's track transform), it shows the scene the camera saw upright.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/capture/scene.h"
#include "platform/capture/scene_renderer.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/motion/motion_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

// Luminance at (u, v), each 0...1 across the picture as shown.
using Sampler = std::function<double(double u, double v)>;

Sampler sampler(const imageio::Image& picture) {
    return [&picture](double u, double v) {
        const auto c = picture.colorAt(std::min(int(u * picture.pixelWidth()), picture.pixelWidth() - 1),
                                       std::min(int(v * picture.pixelHeight()), picture.pixelHeight() - 1));
        return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue;
    };
}

Sampler sampler(const pix::PixelBuffer& bgra) {
    return [&bgra](double u, double v) {
        const auto* p = bgra.row(std::min(int(v * bgra.height()), bgra.height() - 1)) +
                        4 * std::min(int(u * bgra.width()), bgra.width() - 1);
        return (0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]) / 255;
    };
}

// How alike two pictures are, cell by cell of a 32 x 24 grid: 1 the same
// picture, about 0 unrelated ones.
double likeness(const Sampler& a, const Sampler& b) {
    constexpr int columns = 32, rows = 24, within = 3;
    std::vector<double> x, y;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            double sa = 0, sb = 0;
            for (int i = 0; i < within; ++i)
                for (int j = 0; j < within; ++j) {
                    const double u = (column + (i + 0.5) / within) / columns, v = (row + (j + 0.5) / within) / rows;
                    sa += a(u, v);
                    sb += b(u, v);
                }
            x.push_back(sa);
            y.push_back(sb);
        }
    auto mean = [](const std::vector<double>& s) {
        double sum = 0;
        for (double value : s) sum += value;
        return sum / s.size();
    };
    const double mx = mean(x), my = mean(y);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

struct Hold {
    const char* name;
    motion::Acceleration gravity;
    capture::VideoOrientation upright;  // the orientation of a picture that stands upright in this hold
    bool landscape;
};

const Hold kHolds[] = {
    {"portrait", {0, -1, 0}, capture::VideoOrientation::portrait, false},
    {"upside down", {0, 1, 0}, capture::VideoOrientation::portraitUpsideDown, false},
    {"top to the left", {-1, 0, 0}, capture::VideoOrientation::landscapeRight, true},
    {"top to the right", {1, 0, 0}, capture::VideoOrientation::landscapeLeft, true},
};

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
        auto view = device().frameView(0, 0);
        view.orientation = view.held = upright;
        view.noise = false;
        auto frame = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
        capture::renderFrame(view, *frame);
        return frame;
    }
    // The shown picture against the scene (cropped at its centre to the
    // picture's shape), as shown and turned half round.
    void expectUpright(const Sampler& shown, double shownAspect, const pix::PixelBuffer& scene) {
        const double sceneAspect = double(scene.width()) / scene.height();
        const double across = std::min(1.0, shownAspect / sceneAspect), down = std::min(1.0, sceneAspect / shownAspect);
        const Sampler full = sampler(scene);
        const Sampler expected = [&](double u, double v) {
            return full(0.5 + (u - 0.5) * across, 0.5 + (v - 0.5) * down);
        };
        const Sampler turned = [&](double u, double v) { return shown(1 - u, 1 - v); };
        const double upright = likeness(shown, expected), halfRound = likeness(turned, expected);
        EXPECT_GT(upright, 0.6) << "the scene as the camera saw it";
        EXPECT_GT(upright, halfRound + 0.3) << "not upside down";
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
