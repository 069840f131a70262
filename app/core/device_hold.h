// How the phone is held, as the run-time value deviceOrientationMode keeps
// it for the capture pipeline: each of the four holds has its own value, so
// stills and movies can be stored the way they were taken.
#pragma once

#include <cstdint>
#include <optional>

namespace quorin::device_hold {

// Its top to the left: the way up of the sensor's own picture.
inline constexpr std::int64_t landscapeTopLeft = 0;
inline constexpr std::int64_t landscapeTopRight = 1;
inline constexpr std::int64_t portrait = 2;
inline constexpr std::int64_t upsideDown = 3;

// The value for a device-orientation code (1 portrait, 2 upside down, 3
// landscape left, 4 landscape right); none for any other code.
std::optional<std::int64_t> modeForDeviceOrientation(int code);

// Either landscape hold; any value but 0 and 1 reads as upright.
inline bool isLandscape(std::int64_t mode) { return mode == landscapeTopLeft || mode == landscapeTopRight; }

// Clockwise quarter turns (0 to 3) that show upright a frame the camera
// delivers in portrait while the phone is held so; a mirrored frame (the
// front camera's) turns the other way.
int portraitFrameQuarterTurns(std::int64_t mode, bool mirrored);

}  // namespace quorin::device_hold
