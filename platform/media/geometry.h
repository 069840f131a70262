// Sizes and affine transforms of the media layer: a track's natural size and
// the display transform (rotation) stored with a video track, in picture
// coordinates (y down): rotation(pi / 2) turns a picture clockwise. The types
// are the shared ones (platform/graphics); the pixel mapping and the movie
// header's matrix are media's own.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/geometry.h"

namespace media {

using graphics::AffineTransform;
using graphics::Size;

// A quarter-turn rotation or mirror as an exact pixel mapping: source pixel
// (x, y) lands at (m00 x + m01 y, m10 x + m11 y), moved back into the picture.
// False when the transform is not a multiple of 90 degrees.
struct PixelOrientation {
    int m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    bool swapsAxes() const { return m00 == 0; }
    bool isIdentity() const { return m00 == 1 && m01 == 0 && m10 == 0 && m11 == 1; }
};
bool pixelOrientation(const AffineTransform& transform, PixelOrientation* out);

// The 3 x 3 matrix of a movie track header (16.16 fixed point, 2.30 in the last column).
std::array<std::int32_t, 9> displayMatrix(const AffineTransform& transform);
AffineTransform transformFromDisplayMatrix(const std::int32_t matrix[9]);

}  // namespace media
