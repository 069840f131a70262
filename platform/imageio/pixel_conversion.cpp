/*
 * Moves pixels between pixel buffers, images, texture rows and JPEG data. Packed formats are
 * matched to a PixelLayout and handed to Image::fromPixels or convertRow, while YCbCr buffers are
 * computed pixel by pixel into a new bitmap. Image rows are read as premultiplied BGRA throughout,
 * so that is the source layout of each write. The JPEG functions skip the image where the rows
 * already hold 4-byte pixels. A format without a layout ends in none, null or false.
 */
#include "platform/imageio/pixel_conversion.h"

#include <algorithm>
#include <cstring>

#include "platform/imageio/codecs.h"
#include "platform/imageio/image_encoding.h"

namespace imageio {

namespace {

struct YCbCrMatrix {
    double kr, kb;
};

// The weights of red and blue in luma; green takes what is left to 1. An unknown tag gets the last
// pair, just as a missing one does.
YCbCrMatrix matrixOf(const pix::PixelBuffer& buffer) {
    const std::string* tag = buffer.attachmentText(pix::attachment::yCbCrMatrix);
    if (tag && *tag == pix::attachment::matrixITU2020) return {0.2627, 0.0593};
    if (tag && *tag == "ITU_R_601_4") return {0.299, 0.114};
    return {0.2126, 0.0722};
}

std::optional<Image> fromYCbCr(const pix::PixelBuffer& buffer) {
    auto format = buffer.format();
    bool tenBit = format == pix::PixelFormat::yuv420TenBit || format == pix::PixelFormat::yuv422TenBit;
    bool fullRange = format == pix::PixelFormat::yuv420Full;
    auto bitmap = Bitmap::create(buffer.width(), buffer.height());
    if (!bitmap) return std::nullopt;
    auto [kr, kb] = matrixOf(buffer);
    double kg = 1 - kr - kb;
    // Normalised Y in 0...1 and Cb, Cr in -0.5...0.5.
    double yOffset = fullRange ? 0 : 16, yRange = fullRange ? 255 : 219, cRange = fullRange ? 255 : 224;
    // Brings both depths to one scale so that they share offsets and ranges. A 10-bit 940 is
    // stored as 60160; the shift gives back 940 and the division 235, the 8-bit white level.
    auto sample = [&](const std::uint8_t* row, int index) -> double {
        if (!tenBit) return row[index];
        std::uint16_t v;
        // Copied rather than read through a cast pointer, which would need 2-byte alignment.
        std::memcpy(&v, row + index * 2, 2);
        return (v >> 6) / 4.0;  // 10-bit value on the 8-bit scale
    };
    int cw = buffer.widthOfPlane(1), ch = buffer.heightOfPlane(1);
    // Luma columns per chroma sample, rounded up: width 5 over 3 chroma columns gives (5 + 2) / 3
    // = 2. Rows work alike, so 4:2:0 and 4:2:2 share this loop.
    int xDiv = std::max(1, (buffer.width() + cw - 1) / std::max(cw, 1));
    int yDiv = std::max(1, (buffer.height() + ch - 1) / std::max(ch, 1));
    // Adding 0.5 rounds to the nearest byte. The clamp is needed because video-range luma may lie
    // below 16 or above 235, and strong chroma can push a channel outside 0 to 1.
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v * 255 + 0.5, 0.0, 255.0)); };
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* luma = buffer.row(y, 0);
        const std::uint8_t* chroma = buffer.row(std::min(y / yDiv, ch - 1), 1);
        std::uint8_t* out = bitmap->row(y);
        for (int x = 0; x < buffer.width(); ++x) {
            // Takes the covering chroma sample without blending neighbours. Cb and Cr alternate in
            // plane 1, hence the cx * 2 below.
            int cx = std::min(x / xDiv, cw - 1);
            double Y = (sample(luma, x) - yOffset) / yRange;
            double cb = (sample(chroma, cx * 2) - 128) / cRange;
            double cr = (sample(chroma, cx * 2 + 1) - 128) / cRange;
            // Undoes Cr = (R - Y) / (2 (1 - kr)) and the like for Cb; green then follows from Y =
            // kr R + kg G + kb B. With both chroma values at 128, all three channels equal Y.
            double r = Y + 2 * (1 - kr) * cr;
            double b = Y + 2 * (1 - kb) * cb;
            double g = (Y - kr * r - kb * b) / kg;
            out[x * 4 + 0] = byte(b), out[x * 4 + 1] = byte(g), out[x * 4 + 2] = byte(r), out[x * 4 + 3] = 255;
        }
    }
    return Image(std::move(bitmap));
}

// None here turns a format away both for reading and for writing. YCbCr is picked out before this
// when reading, so such buffers can be read but not made.
std::optional<PixelLayout> layoutOf(pix::PixelFormat format) {
    switch (format) {
    case pix::PixelFormat::bgra32: return PixelLayout::bgraPremultiplied;
    case pix::PixelFormat::rgba32: return PixelLayout::rgbaPremultiplied;
    case pix::PixelFormat::argb32: return PixelLayout::argbPremultiplied;
    case pix::PixelFormat::oneComponent8: return PixelLayout::gray;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<Image> imageFromPixelBuffer(const pix::PixelBuffer& buffer) {
    if (pix::isYUV(buffer.format())) return fromYCbCr(buffer);
    auto layout = layoutOf(buffer.format());
    if (!layout) return std::nullopt;
    return Image::fromPixels(buffer.width(), buffer.height(), *layout, buffer.baseAddress(), buffer.bytesPerRow());
}

// Lends the pixels as rows for the length of one call. Four-byte formats point into the buffer
// itself; others become a temporary image that is gone once this returns, so `code` must not keep
// the pointer.
std::optional<foundation::Data> detail::withPixelRows(
    const pix::PixelBuffer& buffer, const std::function<std::optional<foundation::Data>(const detail::PixelRows&)>& code) {
    std::optional<detail::FourByteOrder> order;
    switch (buffer.format()) {
    case pix::PixelFormat::bgra32: order = detail::FourByteOrder::bgrx; break;
    case pix::PixelFormat::rgba32: order = detail::FourByteOrder::rgbx; break;
    case pix::PixelFormat::argb32: order = detail::FourByteOrder::xrgb; break;
    default: break;
    }
    if (order)
        return code(detail::PixelRows{buffer.baseAddress(), buffer.bytesPerRow(), buffer.width(), buffer.height(), *order});
    auto picture = imageFromPixelBuffer(buffer);
    if (!picture || !*picture) return std::nullopt;
    return code(detail::PixelRows{picture->row(0), picture->bytesPerRow(), picture->pixelWidth(),
                                  picture->pixelHeight(), detail::FourByteOrder::bgrx});
}

std::optional<foundation::Data> jpegDataFromPixelBuffer(const pix::PixelBuffer& buffer, double quality) {
    return detail::withPixelRows(buffer, [&](const detail::PixelRows& rows) { return detail::encodeJPEG(rows, quality); });
}

pix::PixelBufferRef makePixelBuffer(const Image& image, pix::PixelFormat format) {
    auto layout = layoutOf(format);
    if (!image || !layout) return nullptr;
    auto buffer = pix::PixelBuffer::create(image.pixelWidth(), image.pixelHeight(), format);
    if (!buffer) return nullptr;
    // Goes row by row because the buffer has its own row stride, which may differ from the
    // image's.
    for (int y = 0; y < image.pixelHeight(); ++y)
        convertRow(image.row(y), PixelLayout::bgraPremultiplied, buffer->row(y), *layout, image.pixelWidth());
    return buffer;
}

namespace {
// Narrower than layoutOf: ARGB and grey work for buffers but not for texture bytes.
std::optional<PixelLayout> textureLayout(pix::PixelFormat format) {
    if (format == pix::PixelFormat::bgra32) return PixelLayout::bgraPremultiplied;
    if (format == pix::PixelFormat::rgba32) return PixelLayout::rgbaPremultiplied;
    return std::nullopt;
}
}  // namespace

std::optional<Image> imageFromTextureBytes(const TextureBytes& texture) {
    auto layout = textureLayout(texture.format);
    if (!layout) return std::nullopt;
    return Image::fromPixels(texture.width, texture.height, *layout, texture.bytes, texture.bytesPerRow);
}

std::optional<foundation::Data> jpegDataFromTextureBytes(const TextureBytes& texture, double quality) {
    // The rows go to the encoder without passing through Image::fromPixels, so the view is checked
    // here. A width of 100 needs at least 400 bytes per row; padding beyond that is fine.
    if (!textureLayout(texture.format) || !texture.bytes || texture.width <= 0 || texture.height <= 0 ||
        texture.bytesPerRow < static_cast<std::size_t>(texture.width) * 4)
        return std::nullopt;
    const auto order =
        texture.format == pix::PixelFormat::bgra32 ? detail::FourByteOrder::bgrx : detail::FourByteOrder::rgbx;
    return detail::encodeJPEG(detail::PixelRows{texture.bytes, texture.bytesPerRow, texture.width, texture.height, order},
                              quality);
}

std::optional<std::vector<std::uint8_t>> textureBytesFromImage(const Image& image, pix::PixelFormat format) {
    // Widened before multiplying, so a large image does not overflow int.
    const std::size_t packed = static_cast<std::size_t>(image.pixelWidth()) * 4;
    std::vector<std::uint8_t> bytes(packed * static_cast<std::size_t>(image.pixelHeight()));
    if (!writeTextureBytes(image, format, bytes.data(), packed)) return std::nullopt;
    return bytes;
}

// Row y starts at y * bytesPerRow, so the stride must be at least 4 x the image's width, or each
// row would overwrite the end of the one before.
bool writeTextureBytes(const Image& image, pix::PixelFormat format, std::uint8_t* target, std::size_t bytesPerRow) {
    auto layout = textureLayout(format);
    if (!layout || !target) return false;
    for (int y = 0; y < image.pixelHeight(); ++y)
        convertRow(image.row(y), PixelLayout::bgraPremultiplied, target + static_cast<std::size_t>(y) * bytesPerRow,
                   *layout, image.pixelWidth());
    return true;
}

}  // namespace imageio
