// The one follow-up of every camera change, once the new camera is in use:
// the front/back switch (the screen's button, the watch) and the video
// preset's return to the wide camera alike. Zoom back to 1, the manual
// panels closed, the panel following the camera in use (focus ruler, the
// chosen white balance), the lens presets for the camera come, the preview
// mirrored for the front camera only.
#pragma once

#include <functional>

#include "app/core/camera_codes.h"

namespace quorin {

class MainView;
class QuorinCameraFeedManager;

struct SwitchedTo {
    CameraCode code;
    // The depth front camera.
    bool trueDepthFront = false;
    // The manager's last step.
    std::function<void(QuorinCameraFeedManager&)> last = {};
};

// `afterBlur` runs once the blur is asked to go, before the rest.
void finishCameraSwitch(MainView& screen, const SwitchedTo& to, const std::function<void()>& afterBlur = {});

}  // namespace quorin
