// Photo mode (tag 0): the histogram (where it is switched on), the photo
// rulers and the framing grid; the photo preset a second after the switch.
// The shutter shoots through the self-timer, the controls locked until the
// photo is taken.
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/shutter_controller.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

class PhotoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        step.startPhotoSession();
        screen.histogramContainer->setHidden(!MainSettings::defaultSettings.isHistorgramOn.get());
        screen.setupPhotoModeRulerButtons(true);
        manager.setMovieOutput(true);
        foundation::debug("selected camera : " + std::to_string(MainSettings::runTimeValues.currentCameraCode.get()));
        step.showIcons(&MainView::photoModeButton);
        step.showHelp();
        screen.setTimerButtonDimmed(false);
        screen.ratioGrid->setHidden(false);
        const auto done = step.done;
        if (step.depthCameraActive) {
            step.returnToWideCamera(capture::SessionPreset::photo, [done] {
                done.showProRAW();
                done.manager->updateMaxPhotoDimensions();
                if (auto* shown = done.screen.get()) shown->isVolumeShutterActive = false;
            });
            return;
        }
        // The photo preset after a second, or sooner for a photo asked for
        // meanwhile; a quicker switch elsewhere drops it.
        screen.pendingPhotoConfiguration = [done] {
            const auto photo = capture::SessionPreset::photo;
            done.manager->applyPhotoConfiguration(
                photo, done.configured(photo, {.previewBuffers = false,
                                               .proRAW = true,
                                               .maxDimensions = true,
                                               .then = [](const ModeSwitchCompletion& c, auto) {
                                                   c.onMain([](MainView& s) { s.isVolumeShutterActive = false; });
                                               }}));
        };
        dispatch::Queue::main().asyncAfter(1.0, [done] {
            if (done.stale()) return;
            if (auto* shown = done.screen.get()) shown->applyPendingPhotoConfiguration();
        });
    }

    void pressShutter(MainView& screen, int) const override {
        screen.setControlsLocked(true);
        screen.shutter().handleShutterWithTimer();
    }
};

}  // namespace

const CameraMode& photoModeSteps() {
    static const PhotoMode mode;
    return mode;
}

}  // namespace quorin
