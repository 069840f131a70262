// Upright copies of images: the stored pixels turned and mirrored as the
// image's orientation says, at the image's size in points. The HDR and
// panorama bridges make every frame upright before they work on it.
#pragma once

#include "hdr/bridge_image.h"

namespace quorin {

// The image itself when it is already up; otherwise a new image, scale 1,
// orientation up, of the displayed point size. None for an image without
// pixels.
BridgeImageRef rotateToImageOrientation(const BridgeImageRef& image);

// The same pixels and scale under another orientation (nothing is redrawn).
BridgeImageRef rotateExifToOrientation(const BridgeImageRef& image, ImageOrientation orientation);

// rotateExifToOrientation, then rotateToImageOrientation.
BridgeImageRef rotateBitmapToOrientation(const BridgeImageRef& image, ImageOrientation orientation);

}  // namespace quorin
