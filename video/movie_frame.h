// Movie frames from still images: the whole, even pixel size a movie of a
// given point size is written at, and the drawing of one image into one
// 32-bit pixel buffer (the movie writers' frames).
#pragma once

#include <optional>

#include "platform/graphics/color.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

struct MovieFrameSize {
    int width = 0;
    int height = 0;
};

// `size` rounded to whole, even pixels (encoders take 4:2:0 pictures); none
// for a size that is not finite or under one pixel.
std::optional<MovieFrameSize> movieFrameSize(imageio::Size size);

enum class FramePlacement {
    origin,   // at the bottom-left corner
    centred,  // centred in the frame
};

// Fills the buffer with `fill` and draws the image over it at its own size
// in points, squeezed when it is taller (or else wider) than the buffer:
// that side becomes the buffer's, rounded up to a multiple of 16. False
// when the buffer cannot be drawn into.
bool drawImageIntoPixelBuffer(const imageio::Image& image, pix::PixelBuffer& buffer, FramePlacement placement,
                              const graphics::Color& fill);

}  // namespace quorin
