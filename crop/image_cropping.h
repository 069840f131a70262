// Cropping a picture by a CropInfo: the picture redrawn exactly as it lay
// under the crop box on screen (moved, turned, zoomed), at the source's own
// density, transparent where it did not cover the box. The map is the
// y-up chain of the original recipe, sampled directly. Stored crops come from the
// library's adjustment data: non-finite values, a non-positive image-view
// size or zoom, or an output larger than an image can be give no image.
#pragma once

#include <functional>
#include <optional>

#include "crop/crop_geometry.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"

namespace quorin {

// The picture cropped as `info` describes; none for bad input.
std::optional<imageio::Image> applyCropTransform(const imageio::Image& image, const CropInfo& info);

// The picture drawn upright at one pixel per point (orientation up, scale 1).
std::optional<imageio::Image> orientationFixedCGImage(const imageio::Image& image);

// Redraws the upright bitmap `cg` through `transform` (points of the crop box
// around its centre) at zoom `zoom`: sourceSize is the picture in points,
// cropSize the crop box, imageViewSize the unzoomed image container.
std::optional<imageio::Image> redrawThroughTransform(const imageio::Image& cg, const imageio::AffineTransform& transform,
                                                     double zoom, imageio::Size sourceSize, imageio::Size cropSize,
                                                     imageio::Size imageViewSize);

// The picture, transparent outside the path that `pathFor` gives for
// (0, 0, width, height) in points.
using ClipPathBuilder = std::function<imageio::Path(const imageio::Rect&)>;
std::optional<imageio::Image> renderClipped(const imageio::Image& image, const ClipPathBuilder& pathFor);

// Shape of the stored bitmap, whatever the orientation.
bool isLandscapeBitmap(const imageio::Image& image);
double bitmapAspectRatio(const imageio::Image& image);

}  // namespace quorin
