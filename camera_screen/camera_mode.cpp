/*
 * Finds the mode object for a stored tag, which then carries out the switch into that mode and
 * answers its shutter.
 */
#include "camera_screen/camera_mode.h"

#include <array>

#include "app/core/camera_codes.h"
#include "camera_screen/main_view.h"
#include "camera_screen/mode_switch_steps.h"

namespace quorin {

namespace {

// An unknown stored tag reconfigures nothing: the photo icons, the general
// help, and no blur left over the picture.
class UnknownMode final : public CameraMode {
public:
    void enter(const ModeSwitch& step) const override {
        // The step is const, so a copy carries the photo tag for the icons; the help still goes by
        // the original tag.
        ModeSwitch asPhoto = step;
        asPhoto.tag = photoMode;
        asPhoto.showIcons(&MainView::photoModeButton);
        step.showHelp();
        step.screen.setBlurVisible(false);
    }
};

}  // namespace

void CameraMode::pressShutter(MainView& screen, int tag) const { screen.toggleRecordingOfMode(tag); }

const CameraMode& cameraMode(int tag) {
    static const UnknownMode unknown;
    // The index is the tag, so the order is fixed. Tags 5, 6 and 9 share the video object and 3
    // and 10 the depth one, hence the tag passed to pressShutter.
    static const std::array<const CameraMode*, cameraModeCount> modes = {
        &photoModeSteps(),      &ndPhotoModeSteps(),    &panoramaModeSteps(),   &depthModeSteps(),
        &hdrModeSteps(),        &videoModeSteps(),      &videoModeSteps(),      &dualVideoModeSteps(),
        &slowMotionModeSteps(), &videoModeSteps(),      &depthModeSteps(),      &livePhotoModeSteps(),
        &audioModeSteps()};
    if (tag < 0 || tag >= cameraModeCount) return unknown;
    return *modes[static_cast<std::size_t>(tag)];
}

}  // namespace quorin
