// The audio recording mode (tag 12): the recorder's controls, and the
// stereo recorder of the chosen microphone once the preset is applied. The
// microphone input stays as it is: the recorder has its own.
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/settings_menu_controller.h"

namespace quorin {

namespace {

class AudioMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        manager.startSession();
        dimFilmControls(screen);
        step.showIcons(&MainView::audioButton);
        step.showHelp();
        screen.setupAudioModeControls(true);
        mirrorByCamera(screen);
        hideCaptureFormats(screen);
        const auto preset = videoSessionPreset(MainSettings::defaultSettings.selectedVideoPresetId.get());
        if (step.depthCameraActive) {
            step.returnToWideCamera(preset, [done = step.done] {
                if (auto* shown = done.screen.get()) shown->settingsMenu().setupStereoRecorderForMicType();
            });
            return;
        }
        manager.applyPhotoConfiguration(
            preset, step.done.configured(preset, {.frameRates = true, .mirror = false,
                                                  .then = [](const ModeSwitchCompletion& c, auto) {
                                                      c.onMain([](MainView& s) {
                                                          s.settingsMenu().setupStereoRecorderForMicType();
                                                      });
                                                  }}));
    }
};

}  // namespace

const CameraMode& audioModeSteps() {
    static const AudioMode mode;
    return mode;
}

}  // namespace quorin
