#include "platform/capture/depth_data.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace capture {

float halfToFloat(std::uint16_t h) {
    std::uint32_t sign = (h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1F;
    std::uint32_t mantissa = h & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400u)) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::uint16_t floatToHalf(float f) {
    std::uint32_t x;
    std::memcpy(&x, &f, 4);
    std::uint32_t sign = (x >> 16) & 0x8000u;
    std::uint32_t exponent = (x >> 23) & 0xFF;
    std::uint32_t mantissa = x & 0x7FFFFFu;
    if (exponent == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0));
    int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (e <= 0) {
        if (e < -10) return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000u;
        return static_cast<std::uint16_t>(sign | (mantissa >> (14 - e)));
    }
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(e) << 10) | (mantissa >> 13));
}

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
    bool invert = isDisparity(type) != isDisparity(map_->format());
    for (int y = 0; y < map_->height(); ++y) {
        for (int x = 0; x < map_->width(); ++x) {
            float v = read(*map_, x, y);
            if (invert) v = v > 0 ? 1.0f / v : std::numeric_limits<float>::quiet_NaN();
            write(*out, x, y, v);
        }
    }
    out->attachments() = map_->attachments();
    return DepthData(out, filtered_, accuracy_);
}

std::optional<DepthData> DepthData::byApplyingExifOrientation(int orientation) const {
    if (orientation < 1 || orientation > 8) return std::nullopt;
    const int w = map_->width(), h = map_->height();
    const bool swap = orientation >= 5;
    auto out = pix::PixelBuffer::create(swap ? h : w, swap ? w : h, map_->format());
    if (!out) return std::nullopt;
    // For each output pixel, the source pixel it shows (EXIF: how the stored
    // image must be turned to be seen upright).
    for (int y = 0; y < out->height(); ++y) {
        for (int x = 0; x < out->width(); ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            default: break;
            }
            write(*out, x, y, read(*map_, sx, sy));
        }
    }
    return DepthData(out, filtered_, accuracy_);
}

}  // namespace capture
