// Sizes and affine transforms of the media layer: a track's natural size and
// the display transform (rotation) stored with a video track.
#pragma once

#include <array>
#include <cstdint>

namespace media {

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// (x, y) -> (a x + c y + tx, b x + d y + ty), as movie files store it, in
// picture coordinates (y down): rotation(pi / 2) turns a picture clockwise.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(double radians);
    static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

    bool isIdentity() const;
    // `this` followed by `next`.
    AffineTransform concatenating(const AffineTransform& next) const;
    // The rotation of the linear part in degrees (-180, 180]; 90 turns the
    // picture clockwise.
    double rotationDegrees() const;
    // The size with the linear part applied (signs kept: callers take the
    // absolute values, as a bounding size).
    Size apply(Size size) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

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
