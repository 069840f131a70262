// The connection orientation that shows upright what the camera sees while
// the phone is held as deviceOrientationMode says (app/core/device_hold.h).
#pragma once

#include <cstdint>

#include "platform/capture/capture_types.h"

namespace quorin {

// 0 landscape right, 1 landscape left, 3 portrait upside down, any other
// value portrait.
capture::VideoOrientation heldVideoOrientation(std::int64_t deviceOrientationMode);

// The turn, in radians clockwise, that shows upright a frame delivered in
// portrait (mirrored for the front camera): a movie writer's transform.
double portraitFrameTurn(std::int64_t deviceOrientationMode, bool mirrored);

}  // namespace quorin
