#include "editor/export_frame_pixels.h"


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

gpu::TextureRef exportFrameTexture(const pix::PixelBufferRef& frame) {
    if (!frame) return nullptr;
    const auto format = fourByteTextureFormat(frame->format());
    if (!format) {
        // Other formats need a real conversion of each pixel.
        auto picture = imageio::imageFromPixelBuffer(*frame);
        return picture ? makeTexture(*picture, gpu::PixelFormat::rgba32) : nullptr;
    }
    // The filters only read their input: the texture views the frame's own
    // memory, which it keeps alive, and nothing is copied.
    return gpu::Texture::wrap(frame, 0, *format, frame->width(), frame->height(), gpu::TextureUsage::shaderRead);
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
