// The depth modes, photo (tag 3) and video (tag 10): the depth effects
// strip, the manual and lens-adapter controls locked, and the depth camera.
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/shutter_controller.h"

namespace quorin {

namespace {

class DepthMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        const bool video = step.tag == depthVideoMode;
        if (video) step.startVideoSession();
        else step.startPhotoSession();
        step.showIcons(video ? &MainView::videoDepthButton : &MainView::photoDepthButton);
        step.showHelp();
        screen.depthEffects().setDepthFilmViewVisible(true);
        screen.setTimerButtonDimmed(false);
        lockDepthControls(screen);
        manager.setVideoBufferSize(false);
        if (video) manager.setMovieOutput(false);
        const auto presetId = MainSettings::defaultSettings.selectedVideoPresetId.get();
        MainSettings::runTimeValues.sessionPreset =
            presetName(video ? videoSessionPreset(presetId, true) : capture::SessionPreset::photo);
        step.selectDepthCamera();
    }

    // Depth photo shoots through the self-timer; depth video records.
    void pressShutter(MainView& screen, int tag) const override {
        if (tag == depthPhotoMode) screen.shutter().handleShutterWithTimer();
        else CameraMode::pressShutter(screen, tag);
    }
};

}  // namespace

const CameraMode& depthModeSteps() {
    static const DepthMode mode;
    return mode;
}

}  // namespace quorin
