#include "editor/export_frame_pixels.h"

#include <cstring>

#include "app/core/image_helpers.h"
#include "platform/imageio/image.h"
#include "platform/imageio/pixel_conversion.h"

namespace quorin {

namespace {

std::optional<imageio::PixelLayout> fourByteLayout(pix::PixelFormat format) {
    if (format == pix::PixelFormat::bgra32) return imageio::PixelLayout::bgraPremultiplied;
    if (format == pix::PixelFormat::rgba32) return imageio::PixelLayout::rgbaPremultiplied;
    return std::nullopt;
}

}  // namespace

gpu::TextureRef exportFrameTexture(const pix::PixelBuffer& frame) {
    const auto from = fourByteLayout(frame.format());
    if (!from) {
        // Other formats need a real conversion of each pixel.
        auto picture = imageio::imageFromPixelBuffer(frame);
        return picture ? makeTexture(*picture, gpu::PixelFormat::rgba32) : nullptr;
    }
    const int width = frame.width(), height = frame.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (!frame.baseAddress() || frame.bytesPerRow() < rowBytes) return nullptr;
    auto texture = gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, width, height));
    if (!texture) return nullptr;
    // Every row is written whole below: recycled memory is cleared only in
    // the padding past the pixels.
    const bool stale = texture->claimUncleared();
    std::uint8_t* target = texture->contents();
    const std::size_t stride = texture->bytesPerRow();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = target + static_cast<std::size_t>(y) * stride;
        imageio::convertRow(frame.row(y), *from, row, imageio::PixelLayout::rgbaPremultiplied, width);
        if (stale && stride > rowBytes) std::memset(row + rowBytes, 0, stride - rowBytes);
    }
    return texture;
}

pix::PixelBufferRef ExportFrameBuffers::bufferOf(const gpu::Texture& texture) {
    const auto from = fourByteLayout(texture.pixelFormat());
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
