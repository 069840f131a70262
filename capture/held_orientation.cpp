/*
 * Translates the way the phone is held into a connection orientation and into a rotation angle.
 */
#include "capture/held_orientation.h"

#include <numbers>

#include "app/core/device_hold.h"

namespace quorin {

capture::VideoOrientation heldVideoOrientation(std::int64_t deviceOrientationMode) {
    using O = capture::VideoOrientation;
    switch (deviceOrientationMode) {
        // Left and right trade places: a phone with its top to the left gives landscapeRight.
        case device_hold::landscapeTopLeft: return O::landscapeRight;
        case device_hold::landscapeTopRight: return O::landscapeLeft;
        case device_hold::upsideDown: return O::portraitUpsideDown;
        default: return O::portrait;
    }
}

double portraitFrameTurn(std::int64_t deviceOrientationMode, bool mirrored) {
    // One quarter turn gives pi / 2, two give pi, three give -pi / 2.
    const int turns = device_hold::portraitFrameQuarterTurns(deviceOrientationMode, mirrored);
    // Three quarters clockwise is written as one anticlockwise.
    return (turns == 3 ? -1 : turns) * std::numbers::pi / 2;
}

}  // namespace quorin
