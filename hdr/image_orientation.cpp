/*
 * Redraws an image upright at its size in points; a caller can first put another orientation on
 * it, which the redraw then follows.
 */
#include "hdr/image_orientation.h"

#include "platform/imageio/image_transforms.h"

namespace quorin {

std::optional<imageio::Image> rotateToImageOrientation(const imageio::Image& image) {
    if (!image) return std::nullopt;
    if (image.orientation() == imageio::Orientation::up) return image;
    // The redraw happens at the shown size in points, so the copy has scale 1.
    const imageio::Size points = image.size();
    // Fractions of a point are dropped: 100.5 by 75.5 becomes 100 by 75.
    const int w = static_cast<int>(points.width), h = static_cast<int>(points.height);
    if (w <= 0 || h <= 0) return std::nullopt;
    // Turning comes before scaling, because w and h describe the picture as shown, not the stored
    // rows.
    auto upright = imageio::drawnUpright(image);
    if (!upright) return std::nullopt;
    auto sized = imageio::resized(*upright, w, h);
    if (!sized) return std::nullopt;
    return sized->withScale(1);
}

imageio::Image rotateExifToOrientation(const imageio::Image& image, imageio::Orientation orientation) {
    return image.withOrientation(orientation);
}

std::optional<imageio::Image> rotateBitmapToOrientation(const imageio::Image& image, imageio::Orientation orientation) {
    return rotateToImageOrientation(rotateExifToOrientation(image, orientation));
}

}  // namespace quorin
