// What the camera screen hands the settings screen it opens by name: its
// haptic engine (for the haptics page) and whether to open straight on the
// multi-camera page. The settings screen adopts this; the camera screen
// cannot name the screen's class, which lives above it.
#pragma once

#include <memory>

namespace quorin {

class AudioHaptic;

class SettingsScreenHandOff {
public:
    virtual ~SettingsScreenHandOff() = default;
    virtual void receiveCameraHandOff(std::shared_ptr<AudioHaptic> audioHaptic, bool openMultiCam) = 0;
};

}  // namespace quorin
