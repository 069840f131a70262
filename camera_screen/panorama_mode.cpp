// Panorama mode (tag 2): the panorama panel and the photo preset with the
// largest stills; the shutter shoots through the self-timer.
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/shutter_controller.h"

namespace quorin {

namespace {

// Stateless steps: entering sets up the session and screen, then takes one of two configuration
// paths, depending on whether the depth camera was active.
class PanoramaMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& manager = step.manager;
        step.startPhotoSession();
        step.showIcons(&MainView::panaromaButton);
        step.screen.setPanoramaPanelVisible(true);
        step.showHelp();
        const auto photo = capture::SessionPreset::photo;
        if (step.depthCameraActive) {
            // The callback copies `step.done`, so it needs nothing from `step` if it runs after
            // `enter` returns.
            step.returnToWideCamera(photo, [done = step.done] {
                done.showProRAW();
                done.manager->updateMaxPhotoDimensions();
            });
            // The preset went along with the camera return; going on would configure the session a
            // second time.
            return;
        }
        // Requested at once, without photo mode's one-second wait.
        manager.applyPhotoConfiguration(photo, step.done.configured(photo, {.proRAW = true, .maxDimensions = true}));
    }

    void pressShutter(MainView& screen, int) const override { screen.shutter().handleShutterWithTimer(); }
};

}  // namespace

const CameraMode& panoramaModeSteps() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const PanoramaMode mode;
    return mode;
}

}  // namespace quorin
