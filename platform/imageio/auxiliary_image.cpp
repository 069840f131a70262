/*
 * Translates auxiliary types to and from their names, converts between half and single precision
 * by rearranging the bits, and finds the span of finite values in a depth or disparity buffer. The
 * range scan widens 16-bit samples with halfToFloat, so both sample sizes are compared as ordinary
 * floats.
 */
#include "platform/imageio/auxiliary_image.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace imageio {

namespace {
struct Named {
    AuxiliaryType type;
    const char* name;
};
constexpr Named kNames[] = {
    {AuxiliaryType::depth, "depth"},
    {AuxiliaryType::disparity, "disparity"},
    {AuxiliaryType::portraitEffectsMatte, "portraitEffectsMatte"},
    {AuxiliaryType::skinMatte, "skinMatte"},
    {AuxiliaryType::hairMatte, "hairMatte"},
    {AuxiliaryType::teethMatte, "teethMatte"},
    {AuxiliaryType::glassesMatte, "glassesMatte"},
};
}  // namespace

const char* auxiliaryTypeName(AuxiliaryType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    // A value missing from the table gets the same name as a real disparity map, so this result
    // can't be used to detect an unknown type.
    return "disparity";
}

std::optional<AuxiliaryType> auxiliaryTypeNamed(const std::string& name) {
    for (const auto& n : kNames)
        if (name == n.name) return n.type;
    return std::nullopt;
}

bool isDepthType(AuxiliaryType type) { return type == AuxiliaryType::depth || type == AuxiliaryType::disparity; }

// Rebiases the exponent from 15 to 127 and widens the mantissa from 10 to 23 bits, which is exact
// for every finite half. For example 0x3C00 has exponent 15, which becomes 127, giving 1.0.
float halfToFloat(std::uint16_t h) {
    std::uint32_t sign = (h & 0x8000u) << 16, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: normalise
            // Shifts until the leading one reaches bit 10, then drops it because a normal float
            // implies it. For 0x0001 that takes 10 shifts, so the exponent is 127 - 15 - 10 + 1 =
            // 103, which is 2^-24.
            int shift = 0;
            while (!(mantissa & 0x400)) mantissa <<= 1, ++shift;
            mantissa &= 0x3FF;
            bits = sign | static_cast<std::uint32_t>(127 - 15 - shift + 1) << 23 | mantissa << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    return std::bit_cast<float>(bits);
}

std::uint16_t floatToHalf(float value) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
    std::uint32_t exponent = (bits >> 23) & 0xFF, mantissa = bits & 0x7FFFFF;
    // Infinity stays infinity; a NaN keeps its sign but its payload is replaced by the single
    // quiet bit.
    if (exponent == 0xFF) return sign | 0x7C00 | (mantissa ? 0x200 : 0);
    int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) return sign | 0x7C00;
    if (e <= 0) {
        // Magnitudes below 2^-25 become a zero of the same sign. Exactly 2^-25 has e = -10 and
        // still rounds up to the smallest subnormal.
        if (e < -10) return sign;
        // A subnormal half has no implied leading one, so it is made explicit before the shift.
        mantissa |= 0x800000;
        std::uint32_t shifted = mantissa >> (14 - e);
        if ((mantissa >> (13 - e)) & 1) ++shifted;  // round half up
        return sign | static_cast<std::uint16_t>(shifted);
    }
    std::uint16_t half = sign | static_cast<std::uint16_t>(e << 10) | static_cast<std::uint16_t>(mantissa >> 13);
    // For example 65520 gives 0x7BFF with the rounding bit set, and the carry makes it 0x7C00,
    // infinity.
    if (mantissa & 0x1000) ++half;  // round half up (may carry into the exponent, as it should)
    return half;
}

std::optional<std::pair<float, float>> depthRange(const pix::PixelBuffer& buffer) {
    bool half = buffer.format() == pix::PixelFormat::depthFloat16 || buffer.format() == pix::PixelFormat::disparityFloat16;
    bool single = buffer.format() == pix::PixelFormat::depthFloat32 || buffer.format() == pix::PixelFormat::disparityFloat32;
    if (!half && !single) return std::nullopt;
    bool any = false;
    float lo = 0, hi = 0;
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < buffer.width(); ++x) {
            float v;
            if (half) {
                std::uint16_t h;
                std::memcpy(&h, row + x * 2, 2);
                v = halfToFloat(h);
            } else {
                std::memcpy(&v, row + x * 4, 4);
            }
            if (!std::isfinite(v)) continue;
            // The first finite value seeds both ends, so the initial zeros never count as samples.
            if (!any) lo = hi = v, any = true;
            lo = std::fmin(lo, v), hi = std::fmax(hi, v);
        }
    }
    if (!any) return std::nullopt;
    return std::make_pair(lo, hi);
}

}  // namespace imageio
