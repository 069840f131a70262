// The recording modes on the stored video preset: video (tag 5), ND video
// (tag 6) and time-lapse (tag 9). The movie-file output serves plain video
// only; the other two record through the asset writer.
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"
#include "camera_screen/recording_controller.h"

namespace quorin {

namespace {

// Enters the three recording modes through one object without fields: the tag in the step picks
// the controls, and the stored preset and the movie-output flag then go to the capture manager by
// one of two paths, depending on whether the depth camera is active.
class VideoMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        auto& screen = step.screen;
        auto& manager = step.manager;
        const int tag = step.tag;
        manager.startSession();
        if (tag == videoMode) manager.setVideoStabilization(true);
        manager.addMicrophoneInput();
        if (tag == timeLapseMode) dimFilmControls(screen);
        // The last branch has no test of its own, so a tag other than 5 or 6 lights the time-lapse
        // button.
        step.showIcons(tag == videoMode     ? &MainView::videoModeButton
                       : tag == ndVideoMode ? &MainView::videoNDButton
                                            : &MainView::timeLapseButton);
        step.showHelp();
        if (tag == videoMode) screen.recording().setVideoModeControls(true);
        if (tag == ndVideoMode) {
            screen.recording().prepareNDVideoControls();
            screen.setExposurePeakingActive(true);
        }
        if (tag == timeLapseMode) screen.recording().prepareTimeLapseControls();
        mirrorByCamera(screen);
        hideCaptureFormats(screen);
        // True means the movie-file output goes: tag 5 gives false, tags 6 and 9 give true.
        const bool removeMovieOutput = tag != videoMode;
        const auto preset = videoSessionPreset(MainSettings::defaultSettings.selectedVideoPresetId.get());
        if (step.depthCameraActive) {
            // The callback holds the manager's address and a copy of the flag, so it needs none of
            // this call's locals. The preset travels with the camera change, hence the return
            // before the plain configuration below.
            step.returnToWideCamera(preset, [manager = &manager, removeMovieOutput] {
                manager->setMovieOutput(removeMovieOutput);
            });
            return;
        }
        manager.applyPhotoConfiguration(preset, step.done.video(preset, removeMovieOutput));
    }
};

}  // namespace

const CameraMode& videoModeSteps() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const VideoMode mode;
    return mode;
}

}  // namespace quorin
