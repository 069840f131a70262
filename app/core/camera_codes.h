// The numbers the camera screen and the capture managers pass through the
// settings record and the run-time values, with their names. The stored
// fields stay integers; these enums name their values.
#pragma once

#include <cstdint>

#include "app/core/run_time_values.h"

namespace quorin {

// The camera in use, as MainSettings::runTimeValues.currentCameraCode holds it.
enum class CameraCode : std::int64_t {
    backWideAngle = 0,
    telephoto = 1,
    dual = 4,
    ultraWide = 5,
    dualWide = 6,
    lidarDepth = 7,
    // Its pictures and previews turn the other way and the preview is mirrored.
    front = 9,
};

// The integer the run-time value stores for `code`.
constexpr std::int64_t storedCode(CameraCode code) { return static_cast<std::int64_t>(code); }
constexpr bool isCameraCode(std::int64_t stored, CameraCode code) { return stored == storedCode(code); }

// The camera in use as the camera screen reads and writes it: the run-time
// value currentCameraCode, typed. A stored number outside the enum reads as
// itself and matches no named camera.
inline CameraCode currentCameraType() {
    return static_cast<CameraCode>(MainSettings::runTimeValues.currentCameraCode.get());
}
inline void setCurrentCameraType(CameraCode code) { MainSettings::runTimeValues.currentCameraCode = storedCode(code); }

// The camera code of a saved program (the third of its four numbers); a
// numbering of its own, older than the run-time one.
enum class ProgramCameraCode : int {
    wideAngle = 1,
    ultraWide = 2,
    telephoto = 3,
    front = 4,
};

// Mode tags as the settings record stores them (quorinModeTag).
enum CameraModeTag : int {
    photoMode = 0,
    ndPhotoMode = 1,
    panoramaMode = 2,
    depthPhotoMode = 3,
    hdrMode = 4,
    videoMode = 5,
    ndVideoMode = 6,
    dualVideoMode = 7,
    slowMotionMode = 8,
    timeLapseMode = 9,
    depthVideoMode = 10,
    livePhotoMode = 11,
    audioMode = 12,
};
inline constexpr int cameraModeCount = 13;

// The depth modes run on a depth camera and its depth output.
constexpr bool isDepthMode(std::int64_t tag) { return tag == depthPhotoMode || tag == depthVideoMode; }

}  // namespace quorin
