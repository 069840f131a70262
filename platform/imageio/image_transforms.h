// Whole-image operations built on the drawing contexts.
#pragma once

#include <optional>

#include "platform/imageio/image.h"

namespace imageio {

// The picture redrawn with its orientation applied: orientation up, same
// scale, width and height swapped for the quarter-turn orientations.
std::optional<Image> drawnUpright(const Image& image);

// Stored pixels stretched to width x height; scale and orientation kept.
std::optional<Image> resized(const Image& image, int pixelWidth, int pixelHeight);

// The stored pixels inside `pixelRect` (clipped to the image; none when
// nothing is left); scale and orientation kept.
std::optional<Image> cropped(const Image& image, const Rect& pixelRect);

}  // namespace imageio
