#include "editor/export_frame_pixels.h"

#include <cstring>

#include "app/core/image_helpers.h"
#include "platform/imageio/image.h"
#include "platform/imageio/pixel_conversion.h"

namespace quorin {

namespace {

// The texture format of the same byte order: the filters read and write
// either, so the frame's bytes go in and out unmoved.
std::optional<gpu::PixelFormat> fourByteTextureFormat(pix::PixelFormat format) {
    if (format == pix::PixelFormat::bgra32) return gpu::PixelFormat::bgra32;
    if (format == pix::PixelFormat::rgba32) return gpu::PixelFormat::rgba32;
    return std::nullopt;
}

}  // namespace

gpu::TextureRef exportFrameTexture(const pix::PixelBuffer& frame) {
    const auto format = fourByteTextureFormat(frame.format());
    if (!format) {
        // Other formats need a real conversion of each pixel.
        auto picture = imageio::imageFromPixelBuffer(frame);
        return picture ? makeTexture(*picture, gpu::PixelFormat::rgba32) : nullptr;
    }
    const int width = frame.width(), height = frame.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (!frame.baseAddress() || frame.bytesPerRow() < rowBytes) return nullptr;
    auto texture = gpu::Texture::make(gpu::TextureDescriptor::texture2D(*format, width, height));
    if (!texture) return nullptr;
    // Every row is written whole below: recycled memory is cleared only in
    // the padding past the pixels.
    const bool stale = texture->claimUncleared();
    std::uint8_t* target = texture->contents();
    const std::size_t stride = texture->bytesPerRow();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = target + static_cast<std::size_t>(y) * stride;
        std::memcpy(row, frame.row(y), rowBytes);
        if (stale && stride > rowBytes) std::memset(row + rowBytes, 0, stride - rowBytes);
    }
    return texture;
}

pix::PixelBufferRef ExportFrameBuffers::bufferOf(const gpu::Texture& texture) {
    std::optional<imageio::PixelLayout> from;
    if (texture.pixelFormat() == gpu::PixelFormat::bgra32) from = imageio::PixelLayout::bgraPremultiplied;
    if (texture.pixelFormat() == gpu::PixelFormat::rgba32) from = imageio::PixelLayout::rgbaPremultiplied;
    if (!from) return nullptr;
    const int width = texture.width(), height = texture.height();
    auto buffer = pix::bufferFromPool(pool_, width, height, pix::PixelFormat::bgra32);
    if (!buffer) return nullptr;
    const std::uint8_t* source = texture.contents();
    for (int y = 0; y < height; ++y)
        imageio::convertRow(source + static_cast<std::size_t>(y) * texture.bytesPerRow(), *from, buffer->row(y),
                            imageio::PixelLayout::bgraPremultiplied, width);
    return buffer;
}

}  // namespace quorin
