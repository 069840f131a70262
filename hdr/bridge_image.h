// The image the OpenCV bridges take and return: pixels in memory (RGBA, RGB
// or grey, 8 or 16 bits), a scale (pixels per point) and an orientation that says how
// the stored pixels are shown. Sizes in points are what the bridges work at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

// How stored pixels are turned for display (EXIF-style, in this order).
enum class ImageOrientation : int {
    up = 0,
    down = 1,
    left = 2,
    right = 3,
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
};

struct BridgeImage {
    int width = 0;     // stored pixels
    int height = 0;
    int channels = 4;  // 4: R, G, B, A (alpha opaque); 3: R, G, B; 1: grey
    int bitsPerComponent = 8;          // 8, or 16 in native byte order
    std::vector<std::uint8_t> pixels;  // rows packed, width * channels * bytes per component
    double scale = 1.0;
    ImageOrientation orientation = ImageOrientation::up;

    // The displayed size in points (stored size / scale, turned for left and right).
    double pointWidth() const;
    double pointHeight() const;
    std::string text() const;  // "<Image 160x120 scale 1 orientation 0>"
};

using BridgeImageRef = std::shared_ptr<const BridgeImage>;

}  // namespace quorin
