// How an HDR shot leaves the camera screen: "Hold Still." goes with a shot
// that is refused or fails, and a card shown before the bracket does not
// outlive the HDR editor the bracket opens.
#include <gtest/gtest.h>

#include <string>

#include "hdr/edit/hdr_edit_view.h"
#include "camera_screen/shutter_controller.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class HdrShotEnd : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerHDREditView();
    }
    void tap(ui::View& view) { ui::TouchDriver(*window).tap(view); }
    void shoot() {
        tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
    }
    std::string label() const { return screen->selfTimerLabel->text().value_or(""); }
    bool labelDrawn() const {
        auto* shown = screen->selfTimerLabel.get();
        return shown && !shown->isHidden() && shown->alpha() > 0 && !label().empty();
    }
    bool cardShown() const { return screen->helperInfoView && screen->helperInfoView->alpha() > 0; }
    std::string card() const { return screen->helperLabel->text().value_or(""); }
    ui::ViewController* editor() const {
        auto* shown = nav->presentedViewController();
        if (!shown) shown = screen->presentedViewController();
        return dynamic_cast<quorin::HDREditView*>(shown);
    }
};

// A shot the RAW zoom guard refuses, and one the stopped camera fails: the
// screen asked to hold still, then nothing is taken, so the text goes.
// HDR's single frames follow the photo format (the bracket is HEIF, which
// the guard lets through).
TEST_F(HdrShotEnd, HoldStillGoesWhenTheShotIsRefusedOrFails) {
    S::defaultSettings.quorinModeTag = 4;
    S::defaultSettings.isHDRManual = 1;
    showStill();
    ASSERT_EQ(label(), "");

    S::defaultSettings.selectedFileFormatId = 3;
    auto& camera = *screen->activeVideoDevice();
    ASSERT_TRUE(camera.lockForConfiguration() == std::nullopt);
    ASSERT_FALSE(camera.setVideoZoomFactor(2.0));
    camera.unlockForConfiguration();
    ASSERT_NE(screen->activeVideoDevice()->videoZoomFactor(), 1.0);
    shoot();
    settle(1.0);
    ASSERT_NE(card().find(quorin::localizedText("bayerRawZoomNotSupportWarning")), std::string::npos);
    EXPECT_EQ(label(), "") << "refused";
    EXPECT_FALSE(labelDrawn());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());

    // The zoom is back at 1: this press reaches the stopped camera, which fails it.
    shoot();
    settle(3.0);
    ASSERT_NE(card().find(" Error "), std::string::npos) << card();
    EXPECT_EQ(label(), "") << "failed";
    EXPECT_FALSE(labelDrawn());
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
}

// Continuous shooting chosen, then HDR: the shutter shows the card. The user
// switches the timer off and takes the bracket: the card goes as the editor
// opens, and the camera screen is back without it.
TEST_F(HdrShotEnd, TheContinuousShootingCardDoesNotOutliveTheHDREditor) {
    S::defaultSettings.isHDRManual = 0;
    S::defaultSettings.selectedSelfTimerId = 1;
    showRunning(4);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    // Small stills: the bracket and the editor's merge are quick.
    auto& camera = *screen->activeVideoDevice();
    ASSERT_TRUE(camera.lockForConfiguration() == std::nullopt);
    for (const auto& format : camera.formats())
        if (format->dimensions.width == 640 && !format->supportedMaxPhotoDimensions.empty()) {
            ASSERT_FALSE(camera.setActiveFormat(format));
            break;
        }
    camera.unlockForConfiguration();
    manager().sessionQueue().sync([] {});

    tap(*screen->timerButton);
    ASSERT_TRUE(screen->shutter().isSelfTimerOn());
    shoot();
    settle(1.0);
    ASSERT_TRUE(cardShown());
    ASSERT_NE(card().find(quorin::localizedText("continuousShootingHDRiWarning")), std::string::npos);
    const auto cardArea = screen->helperInfoView->convertRect(screen->helperInfoView->bounds(), window.get());

    tap(*screen->timerButton);
    ASSERT_FALSE(screen->shutter().isSelfTimerOn());
    shoot();
    for (int round = 0; round < 200 && !editor(); ++round) settle(0.1);
    ASSERT_TRUE(editor()) << "the bracket opens the HDR editor";
    settle(ui::ViewController::transitionDuration + 1.0);
    EXPECT_FALSE(cardShown()) << "over the editor";
    screenshot("hdr_editor_after_continuous_card");

    editor()->dismiss(false);
    settle(1.0);
    ASSERT_FALSE(editor());
    EXPECT_FALSE(cardShown()) << "back on the camera screen";
    const auto back = screenshot("camera_after_hdr_editor");
    // The card's blue no longer covers its place on the screen.
    auto blue = [&back](const ui::Rect& area) {
        int count = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); y += 4)
            for (int x = int(area.minX()); x < int(area.maxX()); x += 4) {
                auto p = back.colorAt(x, y);
                count += p.blue > 0.7 && p.red < 0.3;
            }
        return count;
    };
    EXPECT_LT(blue(cardArea), 10);
}

}  // namespace
