// Slow motion (tag 8): the high preset at 120 fps, stabilised, with the
// slow-motion bar.
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"

namespace quorin {

namespace {

// Holds no state: enter() is const and works through the ModeSwitch it is given, so one shared
// instance serves every switch.
class SlowMotionMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startVideoSession();
        manager.setVideoStabilization(true);
        if (!MainSettings::defaultSettings.isCameraManual.get())
            screen.showNotificationMessage(localizedText("autoModeSlowMotionFrontCameraWarning"));
        dimFilmControls(screen);
        step.showIcons(&MainView::slowMotionButton);
        step.showHelp();
        screen.showSlowMotionControls(true);
        mirrorByCamera(screen);
        hideCaptureFormats(screen);
        const auto high = capture::SessionPreset::high;
        // The two paths exclude each other. Coming from the depth camera, the switch back to the
        // wide camera takes the high preset with it and its callback sets output and rate, so the
        // return keeps the configuration below from running as well.
        if (step.depthCameraActive) {
            step.returnToWideCamera(high, [manager = &manager] {
                manager->setMovieOutput(false);
                manager->setFrameRate(120);
            });
            return;
        }
        // 120 fps once a format with rates was found.
        auto slowMotion = [](const ModeSwitchCompletion& c, std::optional<double> rate) {
            // With no rate found the frame rate is left alone, yet the movie output is still
            // turned off. The manager pointer is copied because c is only a reference and may be
            // gone when the main-queue block runs.
            if (rate) c.onMain([target = c.manager](MainView&) { target->setFrameRate(120); });
            c.manager->setMovieOutput(false);
        };
        manager.applyPhotoConfiguration(high, step.done.configured(high, {.mirror = false, .then = slowMotion}));
    }
};

}  // namespace

const CameraMode& slowMotionModeSteps() {
    static const SlowMotionMode mode;
    return mode;
}

}  // namespace quorin
