// Images for the drawing sources of this folder (it brings Cairo's header
// along): named images come from the bundle's SVG files (drawn by librsvg as
// vectors at whatever size and scale the target asks) or PNG files; images
// made from bitmaps carry their pixels.
#pragma once

#include <cairo.h>

#include <optional>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui::drawing {

// Draws the image stretched over `rect` with `alpha`; a tint colour takes
// the place of the image's colours, keeping its shape (template images).
// False when the image has nothing to draw.
bool drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha,
               const std::optional<Color>& tint = std::nullopt);

// Where an image of `size` goes inside `bounds` for a content mode.
Rect contentModeRect(Size size, const Rect& bounds, ContentMode mode);

}  // namespace ui::drawing
