// ND photo mode (tag 1): the ND ruler buttons, full-size buffers for the
// stacked frames, and the ND frame list over the format's frame rates.
//
// The shutter: with no exposure running, it opens the shutter-type menu
// (bulb, 5, 15 or 30 seconds; nd_exposure_controller.h runs the choice);
// while the bulb runs, each press takes the frames stacked since the
// choice as one photo, with a blink of the preview.
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

class NDPhotoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startPhotoSession();
        step.showIcons(&MainView::photoNDButton);
        screen.ndExposure().setNDRulerButtonsVisible(true);
        step.showHelp();
        const auto photo = capture::SessionPreset::photo;
        if (step.depthCameraActive) {
            screen.setBlurVisible(true);
            step.returnToWideCamera(photo, [done = step.done] { done.showProRAW(); });
            return;
        }
        manager.setVideoBufferSize(true);
        // The ND frame list offers 1 to the highest rate.
        auto ndFrames = [](const ModeSwitchCompletion& c, std::optional<double> rate) {
            if (!rate) return;
            c.onMain([highest = *rate](MainView& s) {
                if (auto* list = s.modeTools->ndFrameList.get()) list->setRange(1, float(highest), 1, 30);
            });
        };
        manager.applyPhotoConfiguration(
            photo, step.done.configured(photo, {.previewBuffers = false, .proRAW = true, .then = ndFrames}));
    }

    void pressShutter(MainView& screen, int) const override {
        auto& nd = screen.ndExposure();
        if (nd.isBulbActive()) {
            nd.takeBulbPhoto();
            return;
        }
        // An exposure the shutter would refuse at its end is refused before the menu.
        if (screen.shutter().refusesRawAtZoom()) return;
        ui::animate(kMenuAnimation, [&nd] { nd.showNDSelectionMenu(); });
    }

private:
    static constexpr double kMenuAnimation = 0.5;
};

}  // namespace

const CameraMode& ndPhotoModeSteps() {
    static const NDPhotoMode mode;
    return mode;
}

}  // namespace quorin
