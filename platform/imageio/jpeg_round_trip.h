// What a JPEG of a picture decodes to, for code that needs the JPEG's look
// but not the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/imageio/image.h"
#include "platform/pix/pixel_format.h"

namespace imageio {

// The picture a JPEG of `image` at `quality` (0...1) decodes to, without
// keeping the file: the same pixels (and the image's orientation, scale 1)
// as decoding jpegData(image, quality), made in `bands` horizontal bands on
// as many threads (0: one per core, at most 8). None when coding fails.
std::optional<Image> jpegRoundTrip(const Image& image, double quality, int bands = 0);

// The same pixels (stored, orientation not applied) written into `target`:
// rows `bytesPerRow` apart, room for the image's size, 4-byte pixels of
// `format` (bgra32 or rgba32; alpha 255), such as a texture's memory. False
// for another format or when coding fails.
bool jpegRoundTripInto(const Image& image, double quality, pix::PixelFormat format, std::uint8_t* target,
                       std::size_t bytesPerRow, int bands = 0);

}  // namespace imageio
