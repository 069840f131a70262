// HDR mode (tag 4): the bracket ruler button and the photo preset. The
// shutter keeps the bracket rulers open and asks the user to hold still
// through the self-timer and the bracket.
#include <string>

#include "camera_screen/camera_mode.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/shutter_controller.h"

namespace quorin {

namespace {

class HDRMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startPhotoSession();
        dimFilmControls(screen);
        step.showIcons(&MainView::hdrButton);
        step.showHelp();
        screen.hdrBracket().setHdrRulerButtonVisible(true);
        screen.setTimerButtonDimmed(false);
        const auto photo = capture::SessionPreset::photo;
        if (step.depthCameraActive) {
            step.returnToWideCamera(photo);
            return;
        }
        manager.applyPhotoConfiguration(photo, step.done.configured(photo, {}));
    }

    void pressShutter(MainView& screen, int) const override {
        screen.setControlsLocked(true);
        if (auto* label = screen.selfTimerLabel.get()) {
            label->setText(std::string("Hold Still."));
            label->setFont(label->font().withSize(kHoldStillTextSize));
        }
        screen.shutter().handleShutterWithTimer();
    }

private:
    static constexpr double kHoldStillTextSize = 55;
};

}  // namespace

const CameraMode& hdrModeSteps() {
    static const HDRMode mode;
    return mode;
}

}  // namespace quorin
