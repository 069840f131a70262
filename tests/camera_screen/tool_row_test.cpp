// The exposure panel's tool row as a person sees it when the mode hides
// part of it (the automatic camera, the depth photo mode): the buttons the
// mode collapses to no width draw nothing, so the screen looks exactly as
// with those buttons hidden, and no icon lies on the row's left edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/camera_codes.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/drawn_controls.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class ToolRow : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override { S::defaultSettings.isHelpOn = false; }

    std::vector<ui::Button*> manualOnlyButtons() {
        auto& panel = *screen->exposurePanel;
        return {panel.exposureButton.get(), panel.shutterButton.get(), panel.isoButton.get(), panel.wbButton.get()};
    }
    void expectCollapsedButtonsDrawNothing(const std::string& shot) {
        settle(1.0);
        const imageio::Image shown = screenshot(shot);
        for (ui::Button* button : manualOnlyButtons()) {
            ASSERT_TRUE(button);
            EXPECT_EQ(button->bounds().width(), 0) << "the mode collapses the manual controls";
            for (const auto& drawn : testcamera::drawnContent(*window))
                EXPECT_NE(drawn.control, button) << testcamera::describe(drawn);
        }
        for (ui::Button* button : manualOnlyButtons()) button->setHidden(true);
        window->layoutIfNeeded();
        const imageio::Image hidden = ui::render(*window, 1);
        EXPECT_EQ(testcamera::pixelsDiffering(shown, hidden, std::nullopt, 0.02), 0) << "a collapsed button draws as a hidden one: nothing";
        for (ui::Button* button : manualOnlyButtons()) button->setHidden(false);
    }
};

TEST_F(ToolRow, TheAutomaticCameraDrawsNoneOfTheManualButtons) {
    S::defaultSettings.isCameraManual = false;
    showStill();
    expectCollapsedButtonsDrawNothing("tool-row-automatic");
}

TEST_F(ToolRow, TheDepthPhotoModeDrawsNoneOfTheManualButtons) {
    showStill();
    ui::TouchDriver touch(*window);
    touch.tap(*screen->modeSlectionButton);
    settle(0.6);
    touch.tap(*screen->photoDepthButton);
    settle(2.0);
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::depthPhotoMode);
    expectCollapsedButtonsDrawNothing("tool-row-depth-photo");
}

// The same row in the manual camera shows all four buttons.
TEST_F(ToolRow, TheManualCameraDrawsTheManualButtons) {
    showStill();
    settle(1.0);
    for (ui::Button* button : manualOnlyButtons()) {
        EXPECT_GT(button->bounds().width(), 0);
        bool drawn = false;
        for (const auto& d : testcamera::drawnContent(*window)) drawn |= d.control == button;
        EXPECT_TRUE(drawn);
    }
}

}  // namespace
