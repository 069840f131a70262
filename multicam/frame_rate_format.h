// Choosing a camera format for a fixed frame rate without changing the
// picture's size: among the formats of the active format's dimensions, in
// the device's order, the first with a frame-rate range that covers the rate
// becomes active at exactly that rate.
#pragma once

#include "platform/capture/capture_device.h"

namespace quorin {

// False when the device cannot be locked ("Error for camera
// lockForConfiguration: ") or no format qualifies ("Can not find valid
// format for camera frame rate " and the rate); the active format then
// stays. `logDimensions` prints each candidate's size ("dimensions : ") and
// the chosen format ("format back: ").
bool selectFrameRateFormat(capture::CaptureDevice& device, int rate, bool logDimensions);

}  // namespace quorin
