// A camera mode as one small object: what switching to it does after the
// common reset (its controls, its help topic and the reconfiguration of the
// capture session: microphone, stabilisation, preset, camera, movie output,
// buffers, frame rate, Live Photo), and what the shutter does in it. Each
// mode lives in its own file, named after it; the tables of presets, help
// topics and icons are camera_modes.h.
#pragma once

namespace quorin {

class MainView;
struct ModeSwitch;

class CameraMode {
public:
    virtual ~CameraMode() = default;
    // Runs on the main queue; reconfigurations answer through `step.done`.
    virtual void enter(const ModeSwitch& step) const = 0;
    // The shutter pressed in mode `tag` (one object may serve several tags),
    // after the screen closed the mode tools. By default the mode's
    // recording starts or stops; a mode that does not record does nothing.
    virtual void pressShutter(MainView& screen, int tag) const;
};

// The mode of stored tag `tag`; a tag outside the modes gets one that
// reconfigures nothing (the photo icons, the general help, the blur gone).
const CameraMode& cameraMode(int tag);

// The modes, each defined in its own file.
const CameraMode& photoModeSteps();
const CameraMode& ndPhotoModeSteps();
const CameraMode& panoramaModeSteps();
const CameraMode& depthModeSteps();  // depth photo and depth video
const CameraMode& hdrModeSteps();
const CameraMode& videoModeSteps();  // video, ND video and time-lapse
const CameraMode& dualVideoModeSteps();
const CameraMode& slowMotionModeSteps();
const CameraMode& livePhotoModeSteps();
const CameraMode& audioModeSteps();

}  // namespace quorin
