// The card the running camera screen shows when the library did not take a
// photo, or not all of it: each says what happened and where the rest is;
// with the sound photo's screen over the camera, the same words come over
// that screen at once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/core/kept_captures.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/media/media_test_support.h"
#include "video/create_photo_audio.h"

namespace {

namespace S = quorin::MainSettings;

class UnsavedCaptureCard : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override { S::defaultSettings.isHelpOn = false; }
    std::string cardText() const { return screen->helperLabel->attributedText().value_or(ui::AttributedString{}).string(); }
    std::size_t stored() { return manager().photoLibrary()->fetchAssets().count(); }
    // The shutter tapped, and the request run to its end and reported.
    void shoot() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
        clock.advance(3.0);
        manager().waitForPhotoCaptures();
        settle(0.5);
    }
};

// A RAW + JPEG whose DNG cannot be written (a file stands where the
// temporary folder should be) has its JPEG saved: the card says only the
// RAW file failed. A photo the library refuses says why, as a sentence.
TEST_F(UnsavedCaptureCard, TheCardSaysWhatFailedAndWhereTheRestIsKept) {
    struct Case {
        const char* name;
        int format;
        bool refused;
        std::size_t saved;  // items the shot added to the library
        const char* message;
    } cases[] = {
        {"RAW + JPEG, the DNG not written", 4, false, 1,
         "The photo's RAW file could not be written:  The processed copy of the photo was saved to your photo "
         "library. The RAW file is kept in Recovery."},
        {"JPEG, access refused", 0, true, 0,
         "The photo could not be saved to your photo library:  access denied. It is kept in Recovery."},
    };
    showRunning(0);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    const auto tmp = foundation::temporaryFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedFileFormatId = c.format;
        const std::size_t before = stored();
        if (c.refused) {
            manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        } else {
            std::filesystem::remove_all(tmp);
            ASSERT_TRUE(foundation::writeFileAtomically(tmp, foundation::dataFromString("not a folder")));
        }
        shoot();
        std::filesystem::remove(tmp);
        manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

        EXPECT_EQ(stored(), before + c.saved);
        EXPECT_NE(cardText().find(std::string("\n") + c.message + " \n"), std::string::npos) << cardText();
        // The red card over the preview, its text on it.
        const auto picture = screenshot(std::string("unsaved-capture-card-") + (c.refused ? "refused" : "raw"));
        int red = 0;
        for (int y = 140; y < 340; y += 2)
            for (int x = 30; x < 400; x += 2) {
                const auto p = picture.colorAt(x, y);
                red += p.red > 0.9 && p.green < 0.4 && p.blue < 0.35;
            }
        EXPECT_GT(red, 10000) << "the error card";
        settle(2.0);
    }
}

// Sound photo mode: the photo goes to the sound screen, which covers the
// camera for its minute, and is saved beside it. A photo the library does
// not take (access refused, or the storage full) is told at once over the
// sound screen, saying what is kept, while the minute goes on; the camera's
// own card stays unused. From the still button or the watch alike. The
// control run saves the photo and tells nothing.
TEST_F(UnsavedCaptureCard, ASoundPhotosFailedSaveIsToldAtOnceOverTheSoundScreenWithWhatIsKept) {
    enum class Library { takes, refuses, full };
    struct Case {
        const char* name;
        Library library;
        bool fromTheWatch;
        const char* message;  // none: nothing is told
    } const cases[] = {
        {"the library takes it", Library::takes, false, nullptr},
        {"access refused", Library::refuses, false,
         "The photo could not be saved to your photo library:  access denied. It is kept in Recovery."},
        {"access refused, the watch's shutter", Library::refuses, true,
         "The photo could not be saved to your photo library:  access denied. It is kept in Recovery."},
        {"the storage full", Library::full, false,
         "The photo could not be saved to your photo library:  file error. It could not be kept either."},
    };
    quorin::registerCreatePhotoAudio();
    watch::Session::defaultSession().resetForTesting();
    const std::filesystem::path limit = foundation::temporaryFolder() / "storage-limit";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRunning(12);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
        const std::size_t before = stored();
        const std::size_t keptBefore = quorin::keptCaptures().size();
        if (c.library == Library::refuses)
            manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        {
            std::optional<mediatest::FullStorage> full;
            if (c.library == Library::full) {
                std::filesystem::create_directories(limit.parent_path());
                ASSERT_TRUE(foundation::writeFileAtomically(limit, foundation::dataFromString(std::string(1024, 'x'))));
                full.emplace(limit);
            }
            if (c.fromTheWatch)
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
            else
                ui::TouchDriver(*window).tap(*screen->multiPurposeButton);
            // The press reaches the camera through the main queue: a tenth
            // of a second at a time until the photo has been asked for and
            // has ended, and the sound screen shows.
            for (int i = 0; i < 30; ++i) {
                manager().sessionQueue().sync([] {});
                settle(0.1);
                if (dynamic_cast<quorin::CreatePhotoAudio*>(nav->presentedViewController()) &&
                    manager().photoCapturesInProgress() == 0)
                    break;
            }
            settle(0.5);
        }
        manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

        auto* recorder = dynamic_cast<quorin::CreatePhotoAudio*>(nav->presentedViewController());
        ASSERT_TRUE(recorder) << "the sound screen covers the camera";
        const auto counting = recorder->seconds;
        EXPECT_GT(counting, 50) << "told within the minute, not after it";
        auto* told = dynamic_cast<ui::AlertController*>(recorder->presentedViewController());
        EXPECT_EQ(screen->helperInfoView->alpha(), 0) << "the card under the sound screen is not used";
        const auto kept = quorin::keptCaptures();
        if (!c.message) {
            EXPECT_EQ(told, nullptr) << told->message.value_or("");
            EXPECT_EQ(stored(), before + 1) << "the photo is in the library";
            EXPECT_EQ(kept.size(), keptBefore);
        } else {
            ASSERT_TRUE(told) << "the failure shows over the sound screen";
            EXPECT_EQ(told->message.value_or(""), c.message);
            EXPECT_EQ(stored(), before);
            if (c.library == Library::full) {
                EXPECT_EQ(kept.size(), keptBefore) << "nothing could be written";
            } else {
                ASSERT_EQ(kept.size(), keptBefore + 1);
                auto picture = foundation::readFile(kept.back());
                ASSERT_TRUE(picture);
                EXPECT_TRUE(imageio::decodeImage(*picture)) << "the kept file holds the photo";
            }
            // The message is drawn over the sound screen: its dark box at
            // the middle of the screen, the dimmed sound screen around it.
            const auto shot = screenshot(std::string("sound-photo-told-") + (c.fromTheWatch ? "watch" : "screen"));
            ASSERT_FALSE(told->view().subviews().empty());
            const auto& box = *told->view().subviews().front();
            const auto centre = ui::TouchDriver::centreInWindow(box);
            const auto size = box.bounds();
            EXPECT_NEAR(centre.x, shot.pixelWidth() / 2.0, 2) << "the box is centred";
            int boxPixels = 0, inBoxColour = 0;
            for (double y = centre.y - size.height() / 2 + 4; y < centre.y + size.height() / 2 - 4; y += 2)
                for (double x = centre.x - size.width() / 2 + 4; x < centre.x + size.width() / 2 - 4; x += 2) {
                    const auto p = shot.colorAt(int(x), int(y));
                    ++boxPixels;
                    inBoxColour += std::abs(p.red - 44 / 255.0) < 0.03 && std::abs(p.blue - 46 / 255.0) < 0.03;
                }
            EXPECT_GT(inBoxColour, boxPixels / 2) << "the message's box is drawn where it lies";
            // The minute goes on under the message, and on after OK.
            clock.advance(1.0);
            EXPECT_EQ(recorder->seconds, counting - 1);
            EXPECT_TRUE(told->tapAction(quorin::LocalizationTool::shared().lookupLocalizedString("alertOKButton")));
            settle(ui::ViewController::transitionDuration);
            EXPECT_EQ(recorder->presentedViewController(), nullptr);
            clock.advance(1.0);
            EXPECT_EQ(recorder->seconds, counting - 2);
            EXPECT_EQ(screen->helperInfoView->alpha(), 0) << "told once, not again on the camera";
        }
        recorder->cancelAction();
        settle(ui::ViewController::transitionDuration + 0.5);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        EXPECT_EQ(screen->helperInfoView->alpha(), 0) << "nothing waits on the camera";
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
    std::filesystem::remove(limit);
    watch::Session::defaultSession().resetForTesting();
}

}  // namespace
