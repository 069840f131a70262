// The eight image orientations, valued as EXIF orientation tags (1 to 8),
// and how stored pixels map onto the picture as it is shown.
#pragma once

#include <optional>

#include "platform/imageio/geometry.h"

namespace imageio {

// How to show stored pixels: e.g. `right` (6) means the stored picture must
// be turned a quarter clockwise to stand upright.
enum class Orientation : int {
    up = 1,
    upMirrored = 2,
    down = 3,
    downMirrored = 4,
    leftMirrored = 5,
    right = 6,
    rightMirrored = 7,
    left = 8,
};

// None for a value outside 1 to 8.
std::optional<Orientation> orientationFromEXIF(long value);
inline int exifValue(Orientation o) { return static_cast<int>(o); }

// The other numbering in use by image objects: 0 up, 1 down, 2 left, 3 right,
// 4 up mirrored, 5 down mirrored, 6 left mirrored, 7 right mirrored.
std::optional<Orientation> orientationFromImageOrientationValue(long value);
int imageOrientationValue(Orientation o);

// True for the four orientations that swap width and height when shown.
bool swapsWidthAndHeight(Orientation o);

// Maps stored pixel coordinates (x right, y down, over a width x height
// picture) to where they are shown upright.
AffineTransform displayTransform(Orientation o, double width, double height);

}  // namespace imageio
