/*
 * Converts affine transforms to whole-number pixel mappings, and to and from the nine fixed-point
 * integers of a movie track header.
 */
#include "platform/media/geometry.h"

#include <cmath>

namespace media {

bool pixelOrientation(const AffineTransform& t, PixelOrientation* out) {
    // Snaps to -1, 0 or 1 within a millionth, because a computed cos(pi / 2) is about 6e-17 rather
    // than 0.
    auto unit = [](double v, int* i) {
        if (std::fabs(v) < 1e-6)
            *i = 0;
        else if (std::fabs(v - 1) < 1e-6)
            *i = 1;
        else if (std::fabs(v + 1) < 1e-6)
            *i = -1;
        else
            return false;
        return true;
    };
    PixelOrientation o;
    // x' = a x + c y, y' = b x + d y
    if (!unit(t.a, &o.m00) || !unit(t.c, &o.m01) || !unit(t.b, &o.m10) || !unit(t.d, &o.m11)) return false;
    if (std::abs(o.m00 * o.m11 - o.m01 * o.m10) != 1) return false;
    *out = o;
    return true;
}

std::array<std::int32_t, 9> displayMatrix(const AffineTransform& t) {
    // 1.0 becomes 65536 and -0.5 becomes -32768; lround picks the nearest step instead of
    // truncating.
    auto fixed16 = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); };
    return {fixed16(t.a), fixed16(t.b), 0, fixed16(t.c), fixed16(t.d), 0, fixed16(t.tx), fixed16(t.ty), 1 << 30};
}

AffineTransform transformFromDisplayMatrix(const std::int32_t m[9]) {
    auto v = [](std::int32_t x) { return x / 65536.0; };
    return {v(m[0]), v(m[1]), v(m[3]), v(m[4]), v(m[6]), v(m[7])};
}

}  // namespace media
