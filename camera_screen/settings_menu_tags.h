// The settings menu's entries by the tag their buttons carry.
#pragma once

namespace quorin {

enum class SettingsMenuTag : int {
    grid = 0,
    previewFraming = 1,
    fileFormat = 2,
    cameraManual = 3,
    selfTimerType = 4,
    microphone = 5,
    brightness = 6,
    settings = 7,
    multiCamera = 8,
    help = 9,
    infoMessages = 10,
    hdrMode = 11,
    videoQuality = 12,
    aspectRatio = 13,
};

}  // namespace quorin
