// The manual exposure panel after camera switches, made as a person makes
// them: the zoom presets tapped, the front/back button tapped, the watch's
// lens keys sent. Whatever the way there, the camera in use decides what the
// panel offers: every tool stays usable, and the focus ruler is usable and
// moves the lens on every camera but the ultra-wide one, whose lens has no
// focus to set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera_panels/exposure_panel.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using capture::DevicePosition;
using capture::DeviceType;

class CameraSwitchControls : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        watch::Session::defaultSession().resetForTesting();
    }
    void TearDown() override { watch::Session::defaultSession().resetForTesting(); }

    capture::CaptureDevice& camera() { return *manager().videoDeviceInput()->device(); }
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        settle(1.0);
    }
    // One step of a sequence, by the name the table gives it.
    void play(const std::string& step) {
        auto& panel = *screen->exposurePanel;
        if (step == "0.5x") return tap(*panel.button05);
        if (step == "1x") return tap(*panel.button1);
        if (step == "tele") return tap(*panel.Button25);
        if (step == "front/back") return tap(*screen->fronCamerButton);
        if (step == "video mode") {
            screen->videoModeButton->sendActions(ui::ControlEvent::touchUpInside);
            return settle(1.5);
        }
        // The menu opened in video mode leaves 10-bit video and applies the
        // video preset again, on the wide camera; then it is closed.
        if (step == "settings menu") {
            tap(*screen->menuButton);
            screen->settingsMenu().closeMenus();
            return settle(1.0);
        }
        // A quality chosen in the menu's quality list.
        if (step == "video quality") {
            screen->recording().didSelectVideoPreset(static_cast<int>(S::defaultSettings.selectedVideoPresetId.get()));
            return settle(1.5);
        }
        // Tungsten, chosen on the panel's white-balance strip.
        if (step == "tungsten") {
            screen->exposurePanel->didSelectWhiteBalancePreset(static_cast<int>(quorin::WbType::tungsten));
            return settle(1.0);
        }
        if (step.starts_with("watch ")) {
            const std::string key = step.substr(6);
            watch::TestPeer::shared().sendMessage({{key, true}}, [](const watch::Message&) {});
            return settle(1.0);
        }
        FAIL() << "no step " << step;
    }
    // The panel's zoom and focus rows opened as the focus button opens them.
    void openTheFocusRow() { tap(*screen->exposurePanel->mfButton); }
    // A finger drawn along the focus ruler, to the left, over half a second.
    void dragTheFocusRuler() {
        auto& ruler = *screen->exposurePanel->manualFocusList;
        const ui::Point from = ui::TouchDriver::centreInWindow(ruler);
        ui::TouchDriver finger(*window);
        const int id = finger.down(from);
        for (int i = 1; i <= 30; ++i) {
            clock.advance(0.5 / 30);
            finger.move(id, {from.x - 3.0 * i, from.y});
        }
        finger.up(id);
        settle(3.0);
    }
    // The presets first to third, x for the one marked.
    std::string marks() {
        std::string shown;
        auto& panel = *screen->exposurePanel;
        for (const ui::Button* b : {panel.button05.get(), panel.button1.get(), panel.Button25.get()})
            shown += testcamera::background(b) == "selectionButtonSelected" ? "x" : "-";
        return shown;
    }
};

TEST_F(CameraSwitchControls, TheFocusRulerFollowsTheCameraInUseAfterAnySwitch) {
    struct Case {
        std::vector<std::string> steps;
        DeviceType type;
        DevicePosition position;
        const char* marks;  // empty: the front camera shows no presets
    } cases[] = {
        {{"0.5x"}, DeviceType::builtInUltraWideCamera, DevicePosition::back, "x--"},
        {{"0.5x", "front/back", "front/back"}, DeviceType::builtInWideAngleCamera, DevicePosition::back, "-x-"},
        {{"0.5x", "front/back"}, DeviceType::builtInWideAngleCamera, DevicePosition::front, ""},
        {{"0.5x", "watch frontCameraSelection", "watch frontCameraSelection"}, DeviceType::builtInWideAngleCamera,
         DevicePosition::back, "-x-"},
        {{"watch ultraWideCameraSelection", "front/back", "front/back"}, DeviceType::builtInWideAngleCamera,
         DevicePosition::back, "-x-"},
        {{"0.5x", "tele"}, DeviceType::builtInTelephotoCamera, DevicePosition::back, "--x"},
        {{"0.5x", "watch wideCameraSelection"}, DeviceType::builtInWideAngleCamera, DevicePosition::back, "-x-"},
        {{"watch ultraWideCameraSelection", "watch teleCameraSelection"}, DeviceType::builtInTelephotoCamera,
         DevicePosition::back, "--x"},
        {{"0.5x", "front/back", "front/back", "0.5x"}, DeviceType::builtInUltraWideCamera, DevicePosition::back,
         "x--"},
        {{"0.5x", "1x"}, DeviceType::builtInWideAngleCamera, DevicePosition::back, "-x-"},
        // A mode keeps the lens in use, and so what it offers.
        {{"0.5x", "video mode"}, DeviceType::builtInUltraWideCamera, DevicePosition::back, "x--"},
        {{"0.5x", "video mode", "1x"}, DeviceType::builtInWideAngleCamera, DevicePosition::back, "-x-"},
        // The video preset's return to the wide camera is a switch like any.
        {{"tungsten", "0.5x", "video mode", "settings menu"}, DeviceType::builtInWideAngleCamera, DevicePosition::back,
         "-x-"},
        {{"tungsten", "0.5x", "video mode", "video quality"}, DeviceType::builtInWideAngleCamera, DevicePosition::back,
         "-x-"},
        {{"front/back", "video mode", "settings menu"}, DeviceType::builtInWideAngleCamera, DevicePosition::back,
         "-x-"},
        {{"front/back", "video mode", "video quality"}, DeviceType::builtInWideAngleCamera, DevicePosition::back,
         "-x-"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& step : c.steps) name += step + ", ";
        SCOPED_TRACE(name);
        capture::resetDevices();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isCameraManual = true;
        S::runTimeValues.reset();
        showStill();
        settle(1.0);
        for (const auto& step : c.steps) play(step);
        ASSERT_EQ(camera().deviceType(), c.type);
        ASSERT_EQ(camera().position(), c.position);
        if (*c.marks) {
            EXPECT_EQ(marks(), c.marks);
        }
        if (c.steps.front() == "tungsten") {
            EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, 3000, 100)
                << "the white balance chosen on the panel came with the camera";
        }

        auto& panel = *screen->exposurePanel;
        for (const ui::Button* tool : {panel.exposureButton.get(), panel.shutterButton.get(), panel.isoButton.get(),
                                       panel.wbButton.get(), panel.zoomButton.get(), panel.mfButton.get(),
                                       panel.focusLockButton.get(), panel.programButton.get()}) {
            SCOPED_TRACE(ui::accessibilityIdentifier(*tool));
            EXPECT_TRUE(tool->isUserInteractionEnabled());
            EXPECT_EQ(tool->alpha(), 1.0) << "every tool of the manual panel stays usable";
        }
        const bool focusable = c.type != DeviceType::builtInUltraWideCamera;
        auto& ruler = *panel.manualFocusList;
        EXPECT_EQ(ruler.isUserInteractionEnabled(), focusable);
        EXPECT_EQ(ruler.alpha(), focusable ? 1.0 : 0.5) << "dimmed exactly when it cannot be used";
        openTheFocusRow();
        const float lensBefore = camera().lensPosition();
        const int rowBefore = ruler.filterListSelected;
        dragTheFocusRuler();
        if (focusable) {
            EXPECT_NE(ruler.filterListSelected, rowBefore) << "the ruler moved under the finger";
            EXPECT_EQ(camera().focusMode(), capture::FocusMode::locked);
            EXPECT_GT(std::abs(camera().lensPosition() - lensBefore), 0.005f) << "the drag moved the lens";
            EXPECT_NEAR(camera().lensPosition(), ruler.valuesArray.at(std::size_t(ruler.filterListSelected)), 0.006)
                << "to where the ruler came to rest";
        } else {
            EXPECT_EQ(ruler.filterListSelected, rowBefore) << "the dimmed ruler did not move";
            EXPECT_FLOAT_EQ(camera().lensPosition(), lensBefore) << "the drag changed nothing";
        }
        if (name == "0.5x, front/back, front/back, ") screenshot("focus-ruler-after-front-back");
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
    }
}

}  // namespace
