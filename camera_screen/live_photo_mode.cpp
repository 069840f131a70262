// Live Photo (tag 11): the photo preset with Live Photo on; no help topic.
// The shutter shoots through the self-timer.
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/shutter_controller.h"

namespace quorin {

namespace {

class LivePhotoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startPhotoSession();
        step.showIcons(&MainView::liveBUtton);
        screen.setTimerButtonDimmed(false);
        hideCaptureFormats(screen);
        dimFilmControls(screen);
        manager.setMovieOutput(true);
        using Live = QuorinCameraFeedManager::LivePhotoMode;
        const auto photo = capture::SessionPreset::photo;
        if (step.depthCameraActive) {
            // Live Photo is on after the return to the wide camera too.
            step.returnToWideCamera(photo, [manager = &manager] { manager->setLivePhotoMode(Live::on); });
            return;
        }
        manager.applyPhotoConfiguration(photo, step.done.configured(photo, {.then = [](const ModeSwitchCompletion& c, auto) {
                                                                        c.manager->setLivePhotoMode(Live::on);
                                                                    }}));
    }

    void pressShutter(MainView& screen, int) const override { screen.shutter().handleShutterWithTimer(); }
};

}  // namespace

const CameraMode& livePhotoModeSteps() {
    static const LivePhotoMode mode;
    return mode;
}

}  // namespace quorin
