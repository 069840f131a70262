// Small vector types and the scalar functions kernels are written with, in
// the spirit of a shading language: float2 (x, y) for positions and sizes,
// float3 (r, g, b) and float4 (r, g, b, a) for colours. Everything is inline
// so that a kernel's pixel loop compiles to straight vector code.
#pragma once

#include <algorithm>
#include <cmath>

namespace shaders {

// The one-value constructor is explicit, so a bare float never turns silently into a vector; the
// operators below spell the splat out as T(s).
struct float2 {
    float x = 0, y = 0;
    constexpr float2() = default;
    constexpr float2(float x, float y) : x(x), y(y) {}
    constexpr explicit float2(float v) : x(v), y(v) {}
};

// Components default to zero, so an accumulator declared without an initialiser, such as the sums
// in the Kuwahara filter, starts from black.
struct float3 {
    float r = 0, g = 0, b = 0;
    constexpr float3() = default;
    constexpr float3(float r, float g, float b) : r(r), g(g), b(b) {}
    constexpr explicit float3(float v) : r(v), g(v), b(v) {}
};

// The constructor from float3 and alpha lets a kernel compute colour alone and attach an alpha
// taken from elsewhere, as the tilt-shift blur does with the sharp pixel's.
struct float4 {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr float4() = default;
    constexpr float4(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    constexpr float4(float3 c, float a) : r(c.r), g(c.g), b(c.b), a(a) {}
    constexpr float3 rgb() const { return {r, g, b}; }
};

// Component-wise arithmetic, with scalars on either side.
#define QUORIN_SHADER_OPERATORS(T, APPLY)                                                              \
    constexpr T operator+(T u, T v) { return APPLY(u, v, +); }                                         \
    constexpr T operator-(T u, T v) { return APPLY(u, v, -); }                                         \
    constexpr T operator*(T u, T v) { return APPLY(u, v, *); }                                         \
    constexpr T operator/(T u, T v) { return APPLY(u, v, /); }                                         \
    constexpr T operator+(T u, float s) { return u + T(s); }                                           \
    constexpr T operator-(T u, float s) { return u - T(s); }                                           \
    constexpr T operator*(T u, float s) { return u * T(s); }                                           \
    constexpr T operator/(T u, float s) { return u / T(s); }                                           \
    constexpr T operator+(float s, T u) { return T(s) + u; }                                           \
    constexpr T operator-(float s, T u) { return T(s) - u; }                                           \
    constexpr T operator*(float s, T u) { return T(s) * u; }                                           \
    constexpr T operator/(float s, T u) { return T(s) / u; }                                           \
    constexpr T operator-(T u) { return T(0.0f) - u; }

// Arguments are pasted without parentheses and once per component, so pass plain names, not
// expressions.
#define QUORIN_APPLY2(u, v, op) float2(u.x op v.x, u.y op v.y)
#define QUORIN_APPLY3(u, v, op) float3(u.r op v.r, u.g op v.g, u.b op v.b)
#define QUORIN_APPLY4(u, v, op) float4(u.r op v.r, u.g op v.g, u.b op v.b, u.a op v.a)
// float4 has no one-value constructor (float4(rgb, a) reads better); its
// scalar operators splat through this.
constexpr float4 makeSplat4(float s) { return {s, s, s, s}; }

// In the expansion the vector-vector operators come first because the scalar forms call them.
// Negation is 0 - u, so a zero component gives +0, not -0.
QUORIN_SHADER_OPERATORS(float2, QUORIN_APPLY2)
QUORIN_SHADER_OPERATORS(float3, QUORIN_APPLY3)
#undef QUORIN_SHADER_OPERATORS
#undef QUORIN_APPLY2
#undef QUORIN_APPLY3

constexpr float4 operator+(float4 u, float4 v) { return QUORIN_APPLY4(u, v, +); }
constexpr float4 operator-(float4 u, float4 v) { return QUORIN_APPLY4(u, v, -); }
// Alpha takes part like any other channel: weighting a float4 scales its alpha too.
constexpr float4 operator*(float4 u, float4 v) { return QUORIN_APPLY4(u, v, *); }
constexpr float4 operator/(float4 u, float4 v) { return QUORIN_APPLY4(u, v, /); }
constexpr float4 operator*(float4 u, float s) { return u * makeSplat4(s); }
constexpr float4 operator*(float s, float4 u) { return makeSplat4(s) * u; }
constexpr float4 operator+(float4 u, float s) { return u + makeSplat4(s); }
constexpr float4 operator-(float4 u, float s) { return u - makeSplat4(s); }
constexpr float4 operator/(float4 u, float s) { return u / makeSplat4(s); }
// Scalar on the left exists only for * and - with float4; write u + s for a sum and 0.0f - u for a
// negation.
constexpr float4 operator-(float s, float4 u) { return makeSplat4(s) - u; }
#undef QUORIN_APPLY4

// Scalars.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// NaN passes through, since both comparisons in clamp are false for it.
constexpr float saturate(float v) { return clamp(v, 0.0f, 1.0f); }
// t is not limited: mix(2, 4, 1.5) gives 5. Saturate t first where overshoot matters.
constexpr float mix(float a, float b, float t) { return a + (b - a) * t; }
// A value equal to the edge counts as past it and gives 1.
constexpr float step(float edge, float v) { return v < edge ? 0.0f : 1.0f; }
inline float smoothstep(float edge0, float edge1, float v) {
    // Equal edges would divide by zero, so they become a hard step at edge0. Reversed edges land
    // here too and do not give a falling ramp; write 1 - smoothstep for that. The negated test
    // also catches NaN edges.
    if (!(edge1 > edge0)) return v < edge0 ? 0.0f : 1.0f;
    float t = saturate((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
// Floor rather than truncation keeps negatives on the same rising ramp: -0.25 gives 0.75. A tiny
// negative such as -1e-9 rounds to exactly 1.
inline float fract(float v) { return v - std::floor(v); }

// Vectors, component by component.
constexpr float3 clamp(float3 c, float lo, float hi) { return {clamp(c.r, lo, hi), clamp(c.g, lo, hi), clamp(c.b, lo, hi)}; }
constexpr float3 saturate(float3 c) { return clamp(c, 0.0f, 1.0f); }
// Alpha is limited along with the colour.
constexpr float4 saturate(float4 c) { return {saturate(c.r), saturate(c.g), saturate(c.b), saturate(c.a)}; }
constexpr float3 mix(float3 a, float3 b, float t) { return a + (b - a) * t; }
// Each channel has its own t, so a colour can serve as a mask.
constexpr float3 mix(float3 a, float3 b, float3 t) { return a + (b - a) * t; }
constexpr float4 mix(float4 a, float4 b, float t) { return a + (b - a) * t; }
constexpr float2 mix(float2 a, float2 b, float t) { return a + (b - a) * t; }
constexpr float3 min(float3 a, float3 b) { return {std::min(a.r, b.r), std::min(a.g, b.g), std::min(a.b, b.b)}; }
constexpr float3 max(float3 a, float3 b) { return {std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b)}; }
// Inline rather than constexpr, like the others here that call cmath functions, which are not
// constexpr before C++23.
inline float3 abs(float3 c) { return {std::fabs(c.r), std::fabs(c.g), std::fabs(c.b)}; }
// A negative channel with a fractional exponent gives NaN, which a later saturate does not remove,
// so limit the colour to 0 or more beforehand.
inline float3 pow(float3 c, float e) { return {std::pow(c.r, e), std::pow(c.g, e), std::pow(c.b, e)}; }
constexpr float dot(float3 a, float3 b) { return a.r * b.r + a.g * b.g + a.b * b.b; }
constexpr float dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
inline float length(float3 v) { return std::sqrt(dot(v, v)); }
inline float length(float2 v) { return std::sqrt(dot(v, v)); }
inline float distance(float3 a, float3 b) { return length(a - b); }
// From (0, 0) to (3, 4) the squares sum to 25 and the result is 5; comparing squared lengths
// through dot avoids the root.
inline float distance(float2 a, float2 b) { return length(a - b); }
constexpr float maxComponent(float3 c) { return std::max(c.r, std::max(c.g, c.b)); }
constexpr float minComponent(float3 c) { return std::min(c.r, std::min(c.g, c.b)); }

}  // namespace shaders
