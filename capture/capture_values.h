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
// processor writes it; the ND frame save tags its JPEG with it and the HDR
// merge reads it.
inline Field<std::optional<foundation::PlistDict>> lastCaptureMetadata{};

// Photo capture: the manual HDR bracket's shutter slider positions (0 to 1)
// and ISO values, and the capture pipeline's names for two flags of the
// camera screen.
inline Field<float> hdrShutter1{0.21f};
inline Field<float> hdrShutter2{0.47f};
inline Field<float> hdrShutter3{0.69f};
inline Field<float> hdrISO1{332.0f};
inline Field<float> hdrISO2{332.0f};
inline Field<float> hdrISO3{332.0f};
inline Field<bool>& isDofOn = isDepthOfFieldOn;
inline Field<std::int64_t>& activeCameraCode = currentCameraCode;

}  // namespace quorin::MainSettings
