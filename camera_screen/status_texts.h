// The texts of the camera screen's status strip, made from the process-wide
// readouts (RunTimeValues) that the capture code and the refresh keep.
#pragma once

#include <optional>
#include <string>

#include "app/core/run_time_values.h"
#include "platform/pix/media_time.h"

namespace quorin {

// The shutter as the camera-state line shows it: "1/250" below 0.99 s,
// "2.0000" (seconds) from there; nothing for a zero, negative, invalid or
// non-finite duration (timescale 0). Worked in single precision.
std::optional<std::string> shutterSpeedText(pix::MediaTime duration);

// "F:1/250   ETO:0.00   EB:0.00   ISO:100   WB:5000".
std::string cameraStateLineText(const RunTimeValues& values);

// The status line: resolution, disk space, frame rate and thermal state;
// only the thermal label and state while the thermal text contains
// `criticalText` (an empty one never matches).
std::string statusLineText(const RunTimeValues& values, const std::string& criticalText,
                           const std::string& thermalLabel);

}  // namespace quorin
