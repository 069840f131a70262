// ND photo mode (tag 1): the ND ruler buttons, full-size buffers for the
// stacked frames, and the ND frame list over the format's frame rates.
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"

namespace quorin {

namespace {

class NDPhotoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startPhotoSession();
        step.showIcons(&MainView::photoNDButton);
        screen.setNDRulerButtonsVisible(true);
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
};

}  // namespace

const CameraMode& ndPhotoModeSteps() {
    static const NDPhotoMode mode;
    return mode;
}

}  // namespace quorin
