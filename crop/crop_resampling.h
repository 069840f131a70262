// Redrawing a picture through an affine map by direct bilinear sampling,
// spread over threads by rows: what cropping needs of a drawing context
// (one picture, one transform, a clip to the picture) without its cost.
#pragma once

#include <optional>

#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"

namespace quorin {

// A width × height picture whose pixel (i, j) takes the colour of `source`
// (its stored pixels) at outputToSource(i + ½, j + ½), in the source's pixel
// units (pixel k spans k ... k + 1, y down). Bilinear between pixel centres,
// edge pixels extended up to the source's border, transparent beyond it.
// None for a non-positive size or a source without pixels.
std::optional<imageio::Image> resampleBilinear(const imageio::Image& source,
                                               const imageio::AffineTransform& outputToSource, int width, int height);

}  // namespace quorin
