// Conversions between images, pixel buffers and texture-shaped bytes (the
// rows a GPU texture of 8-bit RGBA or BGRA holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/imageio/image.h"
#include "platform/pix/pixel_buffer.h"

namespace imageio {

// An image of a buffer's pixels: BGRA, RGBA and 32-bit ARGB (taken as
// premultiplied), 8-bit grey, and the YCbCr 4:2:0 / 4:2:2 formats (matrix
// from the buffer's attachment, BT.709 when untagged; 10-bit samples sit in
// the high bits of 16). None for depth formats.
std::optional<Image> imageFromPixelBuffer(const pix::PixelBuffer& buffer);

// The same JPEG as jpegData(*imageFromPixelBuffer(buffer), quality), coded
// straight from the buffer's rows when they are 4-byte pixels (no copy of
// the frame first); none when the buffer has no image.
std::optional<foundation::Data> jpegDataFromPixelBuffer(const pix::PixelBuffer& buffer, double quality);

// A new buffer holding the image's stored pixels (BGRA, RGBA, 32-bit ARGB
// or 8-bit grey); none for another format.
pix::PixelBufferRef makePixelBuffer(const Image& image, pix::PixelFormat format = pix::PixelFormat::bgra32);

// A view of texture bytes: width x height pixels of 4 bytes (rgba32 or
// bgra32), taken as premultiplied.
struct TextureBytes {
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    pix::PixelFormat format = pix::PixelFormat::rgba32;
    const std::uint8_t* bytes = nullptr;
};

// Reads the texture's pixels by its format (BGRA textures keep their red and
// blue); none for missing bytes, a bad size or another format.
std::optional<Image> imageFromTextureBytes(const TextureBytes& texture);
// The same JPEG as jpegData(*imageFromTextureBytes(texture), quality), coded
// straight from the texture's rows (no image of them first).
std::optional<foundation::Data> jpegDataFromTextureBytes(const TextureBytes& texture, double quality);
// The image's stored pixels as texture rows of 4 x width bytes (rgba32 or
// bgra32; none for another format).
std::optional<std::vector<std::uint8_t>> textureBytesFromImage(const Image& image, pix::PixelFormat format);
// The same rows written straight into a texture's memory (rows every
// `bytesPerRow` bytes, room for the image's size); false, nothing written,
// for another format.
bool writeTextureBytes(const Image& image, pix::PixelFormat format, std::uint8_t* target, std::size_t bytesPerRow);

}  // namespace imageio
