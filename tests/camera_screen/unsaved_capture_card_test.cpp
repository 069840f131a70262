// The card the running camera screen shows when the library did not take a
// photo, or not all of it: each says what happened and where the rest is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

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
         "The photo's RAW file could not be written:  The JPEG was saved to your photo library. The RAW file is kept "
         "in Recovery."},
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

}  // namespace
