/*
 * Converts and turns depth maps, giving each result as a new DepthData with the same filtered flag
 * and accuracy. Values pass through read and write as 32-bit floats, whatever the width of the
 * stored format, so one loop serves all pairs of types. The map must not be null, since the
 * methods dereference it unchecked.
 */
#include "platform/capture/depth_data.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/capture/buffer_orientation.h"
#include "platform/imageio/auxiliary_image.h"

namespace capture {

using imageio::floatToHalf;
using imageio::halfToFloat;

namespace {

bool isHalf(pix::PixelFormat f) { return f == pix::PixelFormat::depthFloat16 || f == pix::PixelFormat::disparityFloat16; }
bool isDisparity(pix::PixelFormat f) {
    return f == pix::PixelFormat::disparityFloat16 || f == pix::PixelFormat::disparityFloat32;
}

float read(const pix::PixelBuffer& b, int x, int y) {
    if (isHalf(b.format())) return halfToFloat(reinterpret_cast<const std::uint16_t*>(b.row(y))[x]);
    return reinterpret_cast<const float*>(b.row(y))[x];
}

void write(pix::PixelBuffer& b, int x, int y, float v) {
    if (isHalf(b.format())) {
        reinterpret_cast<std::uint16_t*>(b.row(y))[x] = floatToHalf(v);
    } else {
        reinterpret_cast<float*>(b.row(y))[x] = v;
    }
}

}  // namespace

DepthData::DepthData(pix::PixelBufferRef map, bool filtered, DepthDataAccuracy accuracy)
    : map_(std::move(map)), filtered_(filtered), accuracy_(accuracy) {}

std::optional<DepthData> DepthData::byConvertingToDepthDataType(pix::PixelFormat type) const {
    if (!pix::isDepth(type)) return std::nullopt;
    auto out = pix::PixelBuffer::create(map_->width(), map_->height(), type);
    if (!out) return std::nullopt;
    // True only between depth and disparity. Going from depthFloat32 to depthFloat16 keeps the
    // values and changes just their precision.
    bool invert = isDisparity(type) != isDisparity(map_->format());
    for (int y = 0; y < map_->height(); ++y) {
        for (int x = 0; x < map_->width(); ++x) {
            float v = read(*map_, x, y);
            // Depth and disparity are reciprocals: a disparity of 0.5 becomes a depth of 2. Zero,
            // negative and NaN inputs have no usable reciprocal and become NaN, which marks a
            // hole.
            if (invert) v = v > 0 ? 1.0f / v : std::numeric_limits<float>::quiet_NaN();
            write(*out, x, y, v);
        }
    }
    out->attachments() = map_->attachments();
    return DepthData(out, filtered_, accuracy_);
}

std::optional<DepthData> DepthData::byApplyingExifOrientation(int orientation) const {
    auto out = orientedCopy(*map_, orientation);
    if (!out) return std::nullopt;
    return DepthData(out, filtered_, accuracy_);
}

}  // namespace capture
