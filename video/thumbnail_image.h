// A generator picture (BGRA) as an image the view tree can draw.
#pragma once

#include <optional>

#include "platform/pix/pixel_buffer.h"
#include "platform/ui/image.h"

namespace quorin {

// None for a buffer that is not 8-bit BGRA or has no pixels.
std::optional<ui::Image> thumbnailImage(const pix::PixelBuffer& buffer);

}  // namespace quorin
