// Run-time values of the camera that the capture managers read and the
// camera screen sets, beside those app/main_settings.h already holds. They
// live for one run, are never stored, and are safe from any queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/main_settings.h"
#include "platform/foundation/plist.h"

namespace quorin::MainSettings {

inline Field<bool> isNDVideoRecording{false};
// Frames per second the camera screen chose; the time-lapse clock runs at it.
inline Field<double> selectedFrameRate{30.0};
// Time-lapse recordings keep one frame in this many.
inline Field<std::int64_t> timeLapseInterval{5};
// Size of the photo output's largest photo, as "4032x3024".
inline Field<std::string> resolutionText{std::string()};

// The frame path's names for the flags the camera screen keeps.
inline Field<bool>& isFocusPeakingOn = isFocusPeakingActive;
inline Field<bool>& isExposurePeakingOn = isOverexposureActive;
inline Field<bool>& isDepthFilterSelected = isDepthEffectActive;
inline Field<bool>& isNDPhotoRunning = isNDCaptureRunning;

// Session events and frame saves.
// Metadata of the last photo taken; none before the first. The photo
// processor writes it; the ND frame save tags its JPEG with it.
inline Field<std::optional<foundation::PlistDict>> lastCaptureMetadata{};

}  // namespace quorin::MainSettings
