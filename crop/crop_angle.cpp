/*
 * Holds the angle operations kept out of the header: division guarded against a zero divisor, and
 * the degree text.
 */
#include "crop/crop_angle.h"

#include <cstdio>
#include <limits>

namespace quorin {

CGAngle operator/(CGAngle a, CGAngle b) {
    // Negative zero also compares equal to 0, so the divisor's sign is ignored: 1 / -0.0 gives
    // plus infinity.
    if (b.radians == 0) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return CGAngle(a.radians > 0 ? inf : a.radians < 0 ? -inf : 0.0);
    }
    return CGAngle(a.radians / b.radians);
}

std::string CGAngle::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f\u00b0", degrees());
    return text;
}

}  // namespace quorin
