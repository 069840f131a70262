/*
 * Chooses a save's redraw size from its shape and largeness, then its turn, and lets one helper
 * pair that turn with the orientation tag that undoes it. The final save is told whether it is
 * large; the uncorrected one decides from its width.
 */
#include "hdr/edit/hdr_save_sizes.h"

#include <numbers>

namespace quorin {

namespace {

constexpr double largeLimit = 3024;

imageio::Size fixedSize(bool large, bool portrait) {
    const double longSide = large ? 8064 : 4032, shortSide = large ? 6048 : 3024;
    return portrait ? imageio::Size{shortSide, longSide} : imageio::Size{longSide, shortSide};
}

HdrSaveGeometry turned(imageio::Size size, float angle) {
    using imageio::Orientation;
    const float quarter = std::numbers::pi_v<float> / 2;
    // Exact float comparison works because callers build their angles from the same constant, and
    // doubling the half gives pi back exactly. An angle computed another way could miss and be
    // tagged up.
    const Orientation undone = angle == quarter       ? Orientation::left
                               : angle == 2 * quarter ? Orientation::down
                                                      : Orientation::up;
    return {size, angle, undone};
}

}  // namespace

HdrSaveGeometry finalSaveGeometry(imageio::Size image, bool large, bool editMode) {
    const bool portrait = image.width < image.height;
    float angle = 0;
    if (portrait) angle = std::numbers::pi_v<float> / 2;
    else if (large && editMode) angle = std::numbers::pi_v<float>;
    return turned(fixedSize(large, portrait), angle);
}

HdrSaveGeometry uncorrectedSaveGeometry(imageio::Size image) {
    const bool portrait = image.width < image.height;
    const bool large = image.width > largeLimit;
    float angle = 0;
    if (portrait) angle = std::numbers::pi_v<float> / 2;
    else if (large) angle = std::numbers::pi_v<float>;
    // A 4000 x 3000 image becomes 8064 x 6048, turned by pi and tagged down; 3024 x 4032 is
    // portrait and not large, so it becomes 3024 x 4032, turned by pi/2 and tagged left.
    return turned(fixedSize(large, portrait), angle);
}

}  // namespace quorin
