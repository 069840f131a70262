// The gallery button's picture after a capture whose save lands late: the
// library holds the save past the half-second refresh after the capture,
// and the button shows the new item as soon as the library has taken it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "app/core/camera_codes.h"
#include "library/movie_frames.h"
#include "platform/dispatch/queue.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;

// Of a 40 x 40 grid of points placed alike over two pictures, how many
// differ by more than 0.3 over the three channels: the same picture decoded
// apart (a row more or less, the brick edges resampled) differs at a few
// dozen, another picture at most.
int unlikePoints(const imageio::Image& a, const imageio::Image& b) {
    int unlike = 0;
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 40; ++column) {
            auto at = [&](const imageio::Image& picture) {
                return picture.colorAt(int((column + 0.5) / 40 * picture.pixelWidth()),
                                       int((row + 0.5) / 40 * picture.pixelHeight()));
            };
            const auto p = at(a), q = at(b);
            unlike += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 0.3;
        }
    return unlike;
}

struct Capture {
    const char* name;
    int mode;
    std::int64_t format;  // the photo mode's file format (0 JPEG, 1 HEIF, 4 RAW + JPEG)
    bool recording;       // the shutter starts a recording and a second press ends it
};

void PrintTo(const Capture& capture, std::ostream* out) { *out << capture.name; }

class GalleryThumbnail : public testcamera::ShownCameraScreen, public ::testing::WithParamInterface<Capture> {
protected:
    // A movie's picture comes from its first frame, as in the application.
    GalleryThumbnail() { quorin::installMovieFrameProvider(); }
    ~GalleryThumbnail() override { photos::setVideoFrameProvider({}); }
    std::size_t stored() { return manager().photoLibrary()->fetchAssets().count(); }
    // Moves the clock in small steps up to `seconds`, letting the capture's
    // threads answer, until `done` holds; then waits for them with the
    // clock standing (a photo's encoding takes its own time). False when
    // `done` never holds.
    bool stepUntil(const std::function<bool()>& done, double seconds = 1.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kHangGuardSeconds);
        for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
            if (done()) return true;
            manager().sessionQueue().sync([] {});
            if (round * 0.05 < seconds) clock.advance(0.05);
            int turns = 0;
            dispatch::runMainLoop([&] { return ++turns > 1; }, 0.01);
        }
        return done();
    }
    // The newest item's picture as the button asks for it.
    std::optional<imageio::Image> newestPicture() {
        auto library = manager().photoLibrary();
        photos::FetchOptions options;
        options.sort = photos::FetchOptions::Sort::creationDateDescending;
        options.fetchLimit = 1;
        auto newest = library->fetchAssets(options).firstObject();
        if (!newest) return std::nullopt;
        const auto size = screen->thumbGalleryImage->bounds().size;
        const double scale = ui::Screen::main().scale();
        photos::ImageRequestOptions request;
        request.synchronous = true;
        std::optional<imageio::Image> picture;
        photos::ImageManager(library).requestImage(
            newest, imageio::Size{size.width * scale, size.height * scale}, photos::ContentMode::aspectFill, request,
            [&](std::optional<imageio::Image> image, const photos::RequestInfo&) { picture = std::move(image); });
        return picture;
    }
    const imageio::Image* shown() {
        auto image = screen->thumbGalleryImage->image();
        return image ? image->pixels() : nullptr;
    }
};

// The capture's save is held by the library well past the refresh half a
// second after the capture; once the library has taken it, the button
// shows the new item's picture with no further step of the user.
TEST_P(GalleryThumbnail, TheButtonShowsTheNewItemAsSoonAsItsLateSaveLands) {
    const Capture& c = GetParam();
    S::defaultSettings.isHelpOn = false;
    S::defaultSettings.selectedFileFormatId = c.format;
    showRunning(c.mode);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    ASSERT_EQ(stored(), 0u);
    ASSERT_EQ(shown(), nullptr) << "an empty library shows no picture";
    ui::TouchDriver fingers(*window);
    {
        photostest::HeldLibraryChanges held;
        fingers.tap(*screen->shutterButton);
        if (c.recording) {
            ASSERT_TRUE(stepUntil([&] { return manager().movieFileOutput() && manager().movieFileOutput()->isRecording(); }));
            for (int i = 0; i < 30; ++i) {
                manager().session().deliverFrames(1);
                manager().dataOutputQueue().sync([] {});
            }
            clock.advance(1.0);
            fingers.tap(*screen->shutterButton);
        }
        ASSERT_TRUE(stepUntil([&] { return held.waiting() > 0; }, 3)) << "the save reached the library";
        // A second more: the refresh after the capture runs with the save held.
        for (int step = 0; step < 20; ++step) clock.advance(0.05);
        ASSERT_EQ(stored(), 0u);
        ASSERT_EQ(shown(), nullptr);
    }
    // Released: the save lands; nothing more than the queues' own work.
    settle();
    ASSERT_GT(stored(), 0u);
    const auto newest = newestPicture();
    ASSERT_TRUE(newest);
    const auto* now = shown();
    ASSERT_NE(now, nullptr) << "the button still shows no picture";
    keepPicture(*now, std::string("gallery_thumbnail_") + c.name);
    EXPECT_LT(unlikePoints(*now, *newest), 80) << "the button shows the new item";
}

INSTANTIATE_TEST_SUITE_P(Captures, GalleryThumbnail,
                         ::testing::Values(Capture{"photo_jpeg", quorin::photoMode, 0, false},
                                           Capture{"photo_heif", quorin::photoMode, 1, false},
                                           Capture{"photo_raw_jpeg", quorin::photoMode, 4, false},
                                           Capture{"depth_photo", quorin::depthPhotoMode, 0, false},
                                           Capture{"live_photo", quorin::livePhotoMode, 0, false},
                                           Capture{"video", quorin::videoMode, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A library emptied while the camera screen is up (every item deleted)
// leaves the button as an empty library shows it, not the deleted photo.
TEST_F(GalleryThumbnail, EmptyingTheLibraryLeavesNoDeletedPictureOnTheButton) {
    S::defaultSettings.isHelpOn = false;
    S::defaultSettings.selectedFileFormatId = 0;
    showRunning(quorin::photoMode);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    ui::TouchDriver(*window).tap(*screen->shutterButton);
    ASSERT_TRUE(stepUntil([&] { return stored() == 1 && shown() != nullptr; }, 3));
    auto library = manager().photoLibrary();
    auto all = library->fetchAssets();
    std::vector<photos::AssetRef> assets;
    for (std::size_t i = 0; i < all.count(); ++i) assets.push_back(all.object(i));
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets(assets); }));
    settle();
    ASSERT_EQ(stored(), 0u);
    EXPECT_EQ(shown(), nullptr) << "the button still shows the deleted photo";
}

}  // namespace
