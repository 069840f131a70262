#include "platform/imageio/orientation.h"

namespace imageio {

std::optional<Orientation> orientationFromEXIF(long value) {
    if (value < 1 || value > 8) return std::nullopt;
    return static_cast<Orientation>(value);
}

namespace {
constexpr Orientation kByImageOrientationValue[] = {
    Orientation::up,         Orientation::down,         Orientation::left,         Orientation::right,
    Orientation::upMirrored, Orientation::downMirrored, Orientation::leftMirrored, Orientation::rightMirrored,
};
}  // namespace

std::optional<Orientation> orientationFromImageOrientationValue(long value) {
    if (value < 0 || value > 7) return std::nullopt;
    return kByImageOrientationValue[value];
}

int imageOrientationValue(Orientation o) {
    for (int i = 0; i < 8; ++i)
        if (kByImageOrientationValue[i] == o) return i;
    return 0;
}

bool swapsWidthAndHeight(Orientation o) { return static_cast<int>(o) >= 5; }

AffineTransform displayTransform(Orientation o, double w, double h) {
    // Each row: where stored (x, y) lands, from the EXIF definition of which
    // stored row and column become the shown top and left.
    switch (o) {
    case Orientation::up: return {1, 0, 0, 1, 0, 0};               // (x, y)
    case Orientation::upMirrored: return {-1, 0, 0, 1, w, 0};      // (w - x, y)
    case Orientation::down: return {-1, 0, 0, -1, w, h};           // (w - x, h - y)
    case Orientation::downMirrored: return {1, 0, 0, -1, 0, h};    // (x, h - y)
    case Orientation::leftMirrored: return {0, 1, 1, 0, 0, 0};     // (y, x)
    case Orientation::right: return {0, 1, -1, 0, h, 0};           // (h - y, x)
    case Orientation::rightMirrored: return {0, -1, -1, 0, h, w};  // (h - y, w - x)
    case Orientation::left: return {0, -1, 1, 0, 0, w};            // (y, w - x)
    }
    return {};
}

}  // namespace imageio
