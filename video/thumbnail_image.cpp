/*
 * Copies a BGRA buffer row by row into a tightly packed bitmap, premultiplies the colours in place
 * and wraps the result as an image.
 */
#include "video/thumbnail_image.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/renderer.h"

namespace quorin {

std::optional<ui::Image> thumbnailImage(const pix::PixelBuffer& buffer) {
    if (buffer.format() != pix::PixelFormat::bgra32 || buffer.width() <= 0 || buffer.height() <= 0) return std::nullopt;
    ui::Bitmap bitmap(buffer.width(), buffer.height());
    std::size_t rowBytes = std::size_t(buffer.width()) * 4;
    for (int y = 0; y < buffer.height(); ++y) {
        std::uint8_t* out = bitmap.pixels.data() + y * rowBytes;
        std::memcpy(out, buffer.row(y), rowBytes);
        // The bitmap holds premultiplied colours.
        for (std::size_t x = 0; x < rowBytes; x += 4) {
            unsigned a = out[x + 3];
            // Opaque pixels are skipped, as a factor of 255 / 255 changes nothing.
            if (a == 255) continue;
            // Multiplying before dividing keeps the precision: 200 at alpha 128 becomes 100.
            for (int c = 0; c < 3; ++c) out[x + c] = std::uint8_t(out[x + c] * a / 255);
        }
    }
    return ui::imageFromBitmap(std::move(bitmap));
}

}  // namespace quorin
