// Dual video (tag 7): the dual-video windows replace the single previews;
// the single session stops and the multi-camera one starts after it.
#include "camera_screen/camera_mode.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"

namespace quorin {

namespace {

class DualVideoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        dimFilmControls(screen);
        step.showIcons(&MainView::dualVideoButton);
        step.showHelp();
        screen.dualVideo().showDualVideoControls(true);
        screen.dualContainer->setHidden(false);
        screen.previewView->setHidden(true);
        screen.previewMetalView->setHidden(true);
        // This mode shows no blur of its own, but a mode chosen just before
        // may have shown one whose completion, now stale, never hides it:
        // it would cover the windows and take their touches.
        screen.setBlurVisible(false);
        // The presets drive the single camera, which stops here.
        if (auto* presets = screen.exposurePanel->zoomPresetView.get()) presets->setHidden(true);
        // Once the single session has stopped, the multi-camera one starts;
        // a mode chosen meanwhile keeps the single session and its cameras.
        auto stopThenStartDual = [done = step.done](bool) {
            if (done.stale()) return;
            done.manager->stopSession([done](bool) {
                done.onMain([done](MainView& s) {
                    if (!done.stale()) s.dualVideo().startDualVideoCapture();
                });
            });
        };
        if (step.depthCameraActive) {
            step.manager.selectCamera(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back,
                                      stopThenStartDual);
        } else {
            step.manager.applyVideoPreset(capture::SessionPreset::high, stopThenStartDual);
        }
    }
};

}  // namespace

const CameraMode& dualVideoModeSteps() {
    static const DualVideoMode mode;
    return mode;
}

}  // namespace quorin
