/*
 * Copies one-plane pixel buffers into upright form, and maps a connection's orientation to an EXIF
 * number and to a display angle. The copy walks the destination and fetches the stored pixel for
 * each place, so it leaves no gaps. The two mappings describe the same turns: portrait is EXIF 6
 * and a clockwise quarter.
 */
#include "platform/capture/buffer_orientation.h"

#include <cstring>

namespace capture {

pix::PixelBufferRef orientedCopy(const pix::PixelBuffer& buffer, int orientation) {
    if (orientation < 1 || orientation > 8 || buffer.planeCount() != 1) return nullptr;
    const int w = buffer.width(), h = buffer.height();
    // Orientations 5 to 8 exchange the axes: a 4 by 3 picture comes out 3 by 4.
    const bool swap = orientation >= 5;
    auto out = pix::PixelBuffer::create(swap ? h : w, swap ? w : h, buffer.format());
    if (!out) return nullptr;
    out->attachments() = buffer.attachments();
    const int bytes = pix::planeLayout(buffer.format(), 0).bytesPerPixel;
    for (int y = 0; y < out->height(); ++y) {
        std::uint8_t* row = out->row(y);
        for (int x = 0; x < out->width(); ++x) {
            // The stored pixel that shows at (x, y) once the picture is upright.
            int sx = x, sy = y;
            // For orientation 6 with w = 4 and h = 3, output (2, 0) reads stored (0, 0): the top
            // left corner moves to the top right.
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            default: break;
            }
            std::memcpy(row + x * bytes, buffer.row(sy) + sx * bytes, static_cast<std::size_t>(bytes));
        }
    }
    return out;
}

int exifOrientation(VideoOrientation orientation) {
    switch (orientation) {
    case VideoOrientation::landscapeRight: return 1;
    case VideoOrientation::portrait: return 6;
    case VideoOrientation::landscapeLeft: return 3;
    case VideoOrientation::portraitUpsideDown: return 8;
    }
    return 1;
}

double displayRotation(VideoOrientation orientation) {
    constexpr double quarter = 1.5707963267948966;
    switch (orientation) {
    case VideoOrientation::landscapeRight: return 0;
    case VideoOrientation::portrait: return quarter;
    case VideoOrientation::landscapeLeft: return 2 * quarter;
    case VideoOrientation::portraitUpsideDown: return -quarter;
    }
    return 0;
}

}  // namespace capture
