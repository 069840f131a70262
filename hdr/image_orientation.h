// Upright copies of images: the picture as its orientation shows it, drawn
// at its size in points. The HDR and panorama bridges make every frame
// upright before they work on it.
#pragma once

#include <optional>

#include "platform/imageio/image.h"

namespace quorin {

// The image itself when it is already up; otherwise a new image, scale 1,
// orientation up, of the shown size in points. None for an empty image.
std::optional<imageio::Image> rotateToImageOrientation(const imageio::Image& image);

// The same pixels and scale under another orientation (nothing is redrawn).
imageio::Image rotateExifToOrientation(const imageio::Image& image, imageio::Orientation orientation);

// rotateExifToOrientation, then rotateToImageOrientation.
std::optional<imageio::Image> rotateBitmapToOrientation(const imageio::Image& image, imageio::Orientation orientation);

}  // namespace quorin
