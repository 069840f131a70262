// IEEE half-precision conversions, for R16Float textures.
#pragma once

#include <cstdint>
#include <cstring>

namespace gpu {

inline float halfToFloat(std::uint16_t h) {
    std::uint32_t sign = std::uint32_t(h & 0x8000) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1F;
    std::uint32_t mantissa = h & 0x3FF;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: normalise
            // Shifts the leading one up to bit 10, lowering the exponent each time. The smallest
            // half, 0x0001, takes 10 shifts, so 113 becomes 103, which is 2^-24.
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
        }
    } else if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else {
        // Moves the exponent from bias 15 to bias 127: 0x3C00 has exponent 15, which becomes 127,
        // or 1.0.
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Rounds to nearest even; overflows to infinity, keeps NaN a NaN.
inline std::uint16_t floatToHalf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
    std::uint32_t absBits = bits & 0x7FFFFFFF;
    if (absBits >= 0x7F800000)  // infinity or NaN
        return static_cast<std::uint16_t>(sign | 0x7C00 | (absBits > 0x7F800000 ? 0x200 : 0));
    // This bound is 65520, midway between the largest half, 65504, and 65536; the tie goes to
    // infinity.
    if (absBits >= 0x477FF000) return static_cast<std::uint16_t>(sign | 0x7C00);  // rounds past the largest half
    if (absBits < 0x38800000) {  // subnormal half or zero
        // Below 2^-25, half the smallest subnormal, the result is a signed zero. Exactly 2^-25
        // goes on and ties to even, also zero.
        if (absBits < 0x33000000) return sign;
        std::uint32_t mantissa = (absBits & 0x7FFFFF) | 0x800000;
        int shift = 126 - static_cast<int>(absBits >> 23);  // 14 ... 24
        std::uint32_t half = mantissa >> shift;
        std::uint32_t rest = mantissa & ((1u << shift) - 1);
        std::uint32_t midpoint = 1u << (shift - 1);
        if (rest > midpoint || (rest == midpoint && (half & 1))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = ((absBits >> 13) - ((127 - 15) << 10));
    std::uint32_t rest = absBits & 0x1FFF;
    // A carry out of the mantissa correctly raises the exponent: 0x3FFFFFFF, just under 2.0, gives
    // 0x3FFF and rounds to 0x4000, which is 2.0.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
    return static_cast<std::uint16_t>(sign | half);
}

}  // namespace gpu
