// Colour building blocks that kernels compose: luminance, blend modes,
// curves and lookup tables. Colours are 0...1 floats; a helper that takes a
// lookup texture returns its input unchanged when the texture is unbound, so
// a look with a missing image degrades to less of itself, not to black.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shaders/shader_math.h"
#include "shaders/texture_access.h"

namespace shaders {

// Rec. 709 luma weights.
inline constexpr float3 lumaWeights{0.2125f, 0.7154f, 0.0721f};
constexpr float luminance(float3 c) { return dot(c, lumaWeights); }

// Strength: the filtered colour mixed over the original by `intensity`
// (not clamped: values past 1 push further).
constexpr float3 applyIntensity(float3 original, float3 filtered, float intensity) {
    return mix(original, filtered, intensity);
}

// Saturation around the pixel's luminance: 0 grey, 1 unchanged.
inline float3 adjustSaturation(float3 c, float amount) { return mix(float3(luminance(c)), c, amount); }

// Contrast around mid grey: 1 unchanged.
constexpr float3 adjustContrast(float3 c, float amount) { return (c - 0.5f) * amount + 0.5f; }

// Each colour channel cut to `levels` steps above black (levels + 1 values
// from 0 to 1); fewer than one step leaves the colour as it is.
inline float3 posterize(float3 c, float levels) {
    if (!(levels >= 1.0f)) return c;
    return {std::floor(c.r * levels + 0.5f) / levels, std::floor(c.g * levels + 0.5f) / levels,
            std::floor(c.b * levels + 0.5f) / levels};
}

// The colour turned about the grey axis by `radians`: the hue moves on
// (red towards yellow and green) while luminance and chroma stay close. A
// third of a turn moves red exactly to green.
inline float3 rotateHue(float3 c, float radians) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    const float k = (1.0f - cs) / 3.0f, s = sn * 0.57735026f;  // 1 / sqrt(3)
    const float a = cs + k, b = k - s, d = k + s;
    return {a * c.r + b * c.g + d * c.b, d * c.r + a * c.g + b * c.b, b * c.r + d * c.g + a * c.b};
}

// Input levels (black and white points), a midtone gamma and output levels,
// per channel.
inline float3 levels(float3 c, float3 inBlack, float3 gamma, float3 inWhite, float3 outBlack, float3 outWhite) {
    auto one = [](float v, float lo, float g, float hi, float oLo, float oHi) {
        float range = hi - lo;
        float t = range > 0.0f ? clamp((v - lo) / range, 0.0f, 1.0f) : (v >= hi ? 1.0f : 0.0f);
        if (g > 0.0f && g != 1.0f) t = std::pow(t, 1.0f / g);
        return mix(oLo, oHi, t);
    };
    return {one(c.r, inBlack.r, gamma.r, inWhite.r, outBlack.r, outWhite.r),
            one(c.g, inBlack.g, gamma.g, inWhite.g, outBlack.g, outWhite.g),
            one(c.b, inBlack.b, gamma.b, inWhite.b, outBlack.b, outWhite.b)};
}

// --- Separable blend modes: `base` is the picture, `blend` the layer over it.
namespace blend {
constexpr float3 multiply(float3 base, float3 blend) { return base * blend; }
constexpr float3 screen(float3 base, float3 blend) { return 1.0f - (1.0f - base) * (1.0f - blend); }
constexpr float overlay(float base, float blend) {
    return base < 0.5f ? 2.0f * base * blend : 1.0f - 2.0f * (1.0f - base) * (1.0f - blend);
}
constexpr float3 overlay(float3 base, float3 blend) {
    return {overlay(base.r, blend.r), overlay(base.g, blend.g), overlay(base.b, blend.b)};
}
constexpr float3 hardLight(float3 base, float3 blend) { return overlay(blend, base); }
inline float softLight(float base, float blend) {
    // The W3C compositing formula.
    if (blend <= 0.5f) return base - (1.0f - 2.0f * blend) * base * (1.0f - base);
    float d = base <= 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(base);
    return base + (2.0f * blend - 1.0f) * (d - base);
}
inline float3 softLight(float3 base, float3 blend) {
    return {softLight(base.r, blend.r), softLight(base.g, blend.g), softLight(base.b, blend.b)};
}
constexpr float3 darken(float3 base, float3 blend) { return min(base, blend); }
constexpr float3 lighten(float3 base, float3 blend) { return max(base, blend); }
inline float3 difference(float3 base, float3 blend) { return abs(base - blend); }
constexpr float3 exclusion(float3 base, float3 blend) { return base + blend - 2.0f * base * blend; }
constexpr float colorDodge(float base, float blend) {
    return base <= 0.0f ? 0.0f : (blend >= 1.0f ? 1.0f : std::min(1.0f, base / (1.0f - blend)));
}
constexpr float3 colorDodge(float3 base, float3 blend) {
    return {colorDodge(base.r, blend.r), colorDodge(base.g, blend.g), colorDodge(base.b, blend.b)};
}
constexpr float colorBurn(float base, float blend) {
    return base >= 1.0f ? 1.0f : (blend <= 0.0f ? 0.0f : 1.0f - std::min(1.0f, (1.0f - base) / blend));
}
constexpr float3 colorBurn(float3 base, float3 blend) {
    return {colorBurn(base.r, blend.r), colorBurn(base.g, blend.g), colorBurn(base.b, blend.b)};
}
constexpr float3 linearBurn(float3 base, float3 blend) { return saturate(base + blend - 1.0f); }
constexpr float3 add(float3 base, float3 blend) { return saturate(base + blend); }
constexpr float3 subtract(float3 base, float3 blend) { return saturate(base - blend); }
constexpr float divide(float base, float blend) { return blend <= 0.0f ? 1.0f : std::min(1.0f, base / blend); }
constexpr float3 divide(float3 base, float3 blend) {
    return {divide(base.r, blend.r), divide(base.g, blend.g), divide(base.b, blend.b)};
}

// --- Non-separable modes (hue, saturation, colour, luminosity), W3C formulas.
constexpr float3 clipColor(float3 c) {
    float l = luminance(c), n = minComponent(c), x = maxComponent(c);
    if (n < 0.0f) c = l + (c - l) * l / (l - n);
    if (x > 1.0f) c = l + (c - l) * (1.0f - l) / (x - l);
    return c;
}
constexpr float3 setLuminance(float3 c, float l) { return clipColor(c + (l - luminance(c))); }
constexpr float saturationOf(float3 c) { return maxComponent(c) - minComponent(c); }
constexpr float3 setSaturation(float3 c, float s) {
    float hi = maxComponent(c), lo = minComponent(c);
    if (hi <= lo) return float3(0.0f);
    return (c - lo) * (s / (hi - lo));
}
constexpr float3 hue(float3 base, float3 blend) {
    return setLuminance(setSaturation(blend, saturationOf(base)), luminance(base));
}
constexpr float3 saturation(float3 base, float3 blend) {
    return setLuminance(setSaturation(base, saturationOf(blend)), luminance(base));
}
constexpr float3 color(float3 base, float3 blend) { return setLuminance(blend, luminance(base)); }
constexpr float3 luminosity(float3 base, float3 blend) { return setLuminance(base, luminance(blend)); }

// A layer with its own alpha over the picture.
constexpr float4 sourceOver(float4 base, float4 layer) {
    return {mix(base.rgb(), layer.rgb(), layer.a), layer.a + base.a * (1.0f - layer.a)};
}
}  // namespace blend

// Soft light with both sides of its branches worked out and one selected:
// the same results as blend::softLight, in a form loops vectorise.
namespace blend {
inline float softLightSelect(float base, float blend) {
    float d = base <= 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(std::max(base, 0.0f));
    float darker = base - (1.0f - 2.0f * blend) * base * (1.0f - base);
    float lighter = base + (2.0f * blend - 1.0f) * (d - base);
    return blend <= 0.5f ? darker : lighter;
}
inline float3 softLightSelect(float3 base, float3 blend) {
    return {softLightSelect(base.r, blend.r), softLightSelect(base.g, blend.g), softLightSelect(base.b, blend.b)};
}
}  // namespace blend

// --- Grading pieces.

// Colour temperature (positive warmer, negative cooler) and tint (positive
// magenta, negative green), each about -1...1.
constexpr float3 warm(float3 c, float warmth, float tint) {
    return c * float3(1.0f + 0.12f * warmth + 0.04f * tint, 1.0f - 0.08f * tint, 1.0f - 0.12f * warmth + 0.04f * tint);
}

// Rotates the hue about the grey axis (in the YIQ chroma plane), keeping
// luma; cosine and sine of the angle, so a kernel works them out once.
constexpr float3 rotateHue(float3 c, float cosine, float sine) {
    float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    float i = 0.596f * c.r - 0.274f * c.g - 0.322f * c.b;
    float q = 0.211f * c.r - 0.523f * c.g + 0.312f * c.b;
    float i2 = i * cosine - q * sine, q2 = i * sine + q * cosine;
    return {y + 0.956f * i2 + 0.621f * q2, y - 0.272f * i2 - 0.647f * q2, y - 1.106f * i2 + 1.703f * q2};
}

// Split toning: the picture soft-lit by a tone that runs from one colour in
// the shadows to another in the highlights, by `amount`; `balance` (0...1)
// is the luminance where the two meet.
inline float3 splitTone(float3 c, float3 shadows, float3 highlights, float amount, float balance = 0.5f) {
    float3 base = saturate(c);
    // A smoothstep over 0.7 around the balance, without smoothstep's guard
    // for empty ranges, so loops over pixels vectorise.
    float t = saturate((luminance(base) - balance) * (1.0f / 0.7f) + 0.5f);
    float toHighlights = t * t * (3.0f - 2.0f * t);
    return mix(c, blend::softLightSelect(base, mix(shadows, highlights, toHighlights)), amount);
}

// Faded blacks: black becomes `floor`, white stays white.
constexpr float3 liftBlacks(float3 c, float3 floor) { return floor + c * (1.0f - floor); }

// Distance from the frame's centre for a position in 0...1 across it: 0 at
// the centre, 1 in the corners (elliptical, following the frame's shape).
inline float centreDistance(float u, float v) {
    float du = u - 0.5f, dv = v - 0.5f;
    return std::sqrt((du * du + dv * dv) * 2.0f);
}

// Film grain: a repeatable random value in -0.5...0.5 for integer
// coordinates and a seed.
constexpr float grainNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) * (1.0f / 65535.0f) - 0.5f;
}

// How strongly grain shows at a luminance: most in the midtones, some in
// the shadows and highlights.
constexpr float grainWeight(float l) { return 0.25f + 3.0f * saturate(l) * (1.0f - saturate(l)); }

// --- Adjustment stages: what the single-purpose adjustment kernels and the
// editor's combined adjustment pass do to one colour.
namespace adjust {

// x to the power e for x >= 0, to about six digits, in straight-line code
// that loops over pixels vectorise (std::pow is a call per channel). 0 to
// a positive power is 0, to the power 0 is 1; a NaN power counts as 0.
inline float power(float x, float e) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::max(x, 0.0f));
    // x = m * 2^k with m in [sqrt(1/2), sqrt(2)); log2(m) by the atanh series.
    const bool high = (bits & 0x007fffffu) > 0x003504f3u;
    const float m = std::bit_cast<float>((bits & 0x007fffffu) | (high ? 0x3f000000u : 0x3f800000u));
    const float k = static_cast<float>(static_cast<int>(bits >> 23) - (high ? 126 : 127));
    const float s = (m - 1.0f) / (m + 1.0f), s2 = s * s;
    const float log2m = s * (2.8853900f + s2 * (0.9617967f + s2 * (0.5770780f + s2 * 0.4121986f)));
    float y = e * (k + log2m);
    y = y == y ? std::clamp(y, -126.0f, 126.0f) : 0.0f;
    // 2^y = 2^i * 2^f with f in [0, 1).
    const float i = std::floor(y), f = y - i;
    const float p = 1.0f + f * (0.6931472f + f * (0.2402265f + f * (0.0555041f + f * (0.0096181f + f * (0.0013333f + f * 0.0001540f)))));
    return p * std::bit_cast<float>(static_cast<std::uint32_t>(static_cast<int>(i) + 127) << 23);
}
inline float3 power(float3 c, float e) { return {power(c.r, e), power(c.g, e), power(c.b, e)}; }

// Towards a faded print (0 unchanged, 1 fully): blacks lifted to a tenth,
// whites held below full, a fifth of the colour gone.
inline float3 fade(float3 c, float amount) {
    float3 faded = adjustSaturation(c, 0.8f) * 0.82f + 0.1f;
    return applyIntensity(c, faded, amount);
}

// How much of the highlights' and of the shadows' adjustment a colour takes.
inline float highlightWeight(float3 c) { return smoothstep(0.5f, 1.0f, luminance(c)); }
inline float shadowWeight(float3 c) { return 1.0f - smoothstep(0.0f, 0.5f, luminance(c)); }

// The highlights at `level` (1 unchanged, below darker, above brighter).
inline float3 highlights(float3 c, float level, float weight) { return c * (1.0f + (level - 1.0f) * weight); }

// The shadows through a gamma of 1 / `level` (1 unchanged, above lifted,
// below deepened); levels under 0.01 (NaN too) take 0.01.
inline float shadowsInverseGamma(float level) { return 1.0f / std::max(level, 0.01f); }
inline float3 shadows(float3 c, float inverseGamma, float weight) {
    return mix(c, power(c, inverseGamma), weight);
}

// Removes a white veil of `veil` (1 or more: white).
inline float3 removeHaze(float3 c, float veil) {
    if (veil >= 1.0f) return float3(1.0f);
    return (c - veil) / (1.0f - veil);
}

// Saturates the muted colours more than the strong ones (0 unchanged).
inline float3 vibrance(float3 c, float amount) {
    float average = (c.r + c.g + c.b) / 3.0f, top = maxComponent(c);
    return mix(c, float3(top), (top - average) * (-amount * 3.0f));
}

// An amber and a blue filter, laid over the picture to warm or cool it.
inline constexpr float3 warmFilter{0.93f, 0.54f, 0.0f};
inline constexpr float3 coolFilter{0.0f, 0.46f, 0.93f};

// Warmth (0 unchanged, positive warmer, negative cooler).
inline float3 temperature(float3 c, float amount) {
    float3 filter = amount >= 0.0f ? warmFilter : coolFilter;
    return mix(c, blend::overlay(c, filter), std::fabs(amount));
}

// White balance: temperature towards the warm filter (0 unchanged,
// negative cooler) and tint along YIQ's Q axis (0 unchanged, positive
// magenta, negative green).
inline float3 whiteBalance(float3 c, float temperature, float tint) {
    float y = dot(c, {0.299f, 0.587f, 0.114f});
    float i = dot(c, {0.596f, -0.274f, -0.322f});
    float q = clamp(dot(c, {0.211f, -0.523f, 0.312f}) + tint * 0.5226f * 0.1f, -0.5226f, 0.5226f);
    float3 rgb{y + 0.956f * i + 0.621f * q, y - 0.272f * i - 0.647f * q, y - 1.106f * i + 1.703f * q};
    return mix(rgb, blend::overlay(rgb, warmFilter), temperature);
}

// The luminance overlaid with a tint colour, mixed over the picture by
// `intensity` (0 unchanged, 1 the tinted grey alone).
inline float3 monochrome(float3 c, float3 tint, float intensity) {
    return applyIntensity(c, blend::overlay(float3(luminance(c)), tint), intensity);
}

}  // namespace adjust

// --- Lookups.

// Tone curves from a table image: each channel looks itself up along the
// table's row `row` (0 for a one-row table) and takes that channel of the
// entry: r' = table(r).r, g' = table(g).g, b' = table(b).b.
inline float3 curves(const Texture2D& table, float3 c, int row = 0) {
    if (!table.bound()) return c;
    float y = static_cast<float>(std::clamp(row, 0, table.height() - 1)) + 0.5f;
    float w = static_cast<float>(table.width());
    auto at = [&](float v) { return table.sampleAt(saturate(v) * (w - 1.0f) + 0.5f, y); };
    return {at(c.r).r, at(c.g).g, at(c.b).b};
}

// A two-dimensional map: the entry at (u, v) in 0...1, bilinear.
inline float4 lookup2D(const Texture2D& table, float u, float v) {
    if (!table.bound()) return {};
    return table.sample({saturate(u), saturate(v)});
}

// A 3D colour lookup stored in a 2D image, as the lookup-image tool writes
// it: `n` levels per channel; blue picks a tile, red runs across the tile
// and green down it. Square images hold sqrt(n) x sqrt(n) tiles (512 x 512
// for 64 levels, 64 x 64 for 16); strips hold n tiles in a row (256 x 16
// for 16 levels).
class Lookup3D {
public:
    explicit Lookup3D(const Texture2D& table) : table_(table) {
        if (!table.bound()) return;
        int w = table.width(), h = table.height();
        if (w == h) {
            int n = static_cast<int>(std::lround(std::cbrt(static_cast<double>(w) * w)));
            int tiles = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
            if (n >= 2 && tiles * tiles == n && n * tiles == w) levels_ = n, tilesPerRow_ = tiles;
        } else if (h >= 2 && w == h * h) {
            levels_ = h, tilesPerRow_ = h;
        }
    }
    bool valid() const { return levels_ > 0; }
    int levels() const { return levels_; }

    // The lattice entry at integer levels.
    float3 entry(int r, int g, int b) const {
        int tx = (b % tilesPerRow_) * levels_, ty = (b / tilesPerRow_) * levels_;
        return table_.load(tx + r, ty + g).rgb();
    }

    // Tetrahedral interpolation between the lattice entries around c; the
    // input unchanged when the table is unbound or not a lookup.
    float3 operator()(float3 c) const {
        if (!valid()) return c;
        float scale = static_cast<float>(levels_ - 1);
        float3 p = saturate(c) * scale;
        int r0 = std::min(static_cast<int>(p.r), levels_ - 2);
        int g0 = std::min(static_cast<int>(p.g), levels_ - 2);
        int b0 = std::min(static_cast<int>(p.b), levels_ - 2);
        float fr = p.r - static_cast<float>(r0), fg = p.g - static_cast<float>(g0), fb = p.b - static_cast<float>(b0);
        float3 c000 = entry(r0, g0, b0), c111 = entry(r0 + 1, g0 + 1, b0 + 1);
        // Walk from c000 to c111 along the axes in order of the fractions.
        if (fr >= fg) {
            if (fg >= fb) {  // r > g > b
                float3 c100 = entry(r0 + 1, g0, b0), c110 = entry(r0 + 1, g0 + 1, b0);
                return c000 + (c100 - c000) * fr + (c110 - c100) * fg + (c111 - c110) * fb;
            }
            if (fr >= fb) {  // r > b > g
                float3 c100 = entry(r0 + 1, g0, b0), c101 = entry(r0 + 1, g0, b0 + 1);
                return c000 + (c100 - c000) * fr + (c101 - c100) * fb + (c111 - c101) * fg;
            }
            // b > r > g
            float3 c001 = entry(r0, g0, b0 + 1), c101 = entry(r0 + 1, g0, b0 + 1);
            return c000 + (c001 - c000) * fb + (c101 - c001) * fr + (c111 - c101) * fg;
        }
        if (fb >= fg) {  // b > g > r
            float3 c001 = entry(r0, g0, b0 + 1), c011 = entry(r0, g0 + 1, b0 + 1);
            return c000 + (c001 - c000) * fb + (c011 - c001) * fg + (c111 - c011) * fr;
        }
        if (fb >= fr) {  // g > b > r
            float3 c010 = entry(r0, g0 + 1, b0), c011 = entry(r0, g0 + 1, b0 + 1);
            return c000 + (c010 - c000) * fg + (c011 - c010) * fb + (c111 - c011) * fr;
        }
        // g > r > b
        float3 c010 = entry(r0, g0 + 1, b0), c110 = entry(r0 + 1, g0 + 1, b0);
        return c000 + (c010 - c000) * fg + (c110 - c010) * fr + (c111 - c110) * fb;
    }

private:
    Texture2D table_;
    int levels_ = 0, tilesPerRow_ = 1;
};

// Tone curves along a table's first row (as `curves` reads them), read
// once into float rows: a loop over pixels then looks up plain arrays
// instead of sampling and decoding the texture three times a pixel.
class CurveRows {
public:
    explicit CurveRows(const Texture2D& table) {
        if (!table.bound() || table.width() <= 0) return;
        const int w = table.width();
        last_ = static_cast<float>(w - 1);
        for (auto* row : {&r_, &g_, &b_}) row->resize(static_cast<std::size_t>(w) + 1);
        for (int x = 0; x < w; ++x) {
            const float4 c = table.load(x, 0);
            r_[x] = c.r, g_[x] = c.g, b_[x] = c.b;
        }
        // One entry past the end, so the last step interpolates to itself.
        r_[w] = r_[w - 1], g_[w] = g_[w - 1], b_[w] = b_[w - 1];
    }
    // The rows as plain pointers: a stage loop captures this by value, so the
    // compiler sees the tables apart from the rows it writes.
    struct Lookup {
        const float *r, *g, *b;
        float last;
        float3 operator()(float3 c) const { return {at(r, c.r), at(g, c.g), at(b, c.b)}; }
        // Linear between the two entries around v in 0...1 (a NaN reads entry 0).
        float at(const float* row, float v) const {
            const float p = std::min(1.0f, std::max(0.0f, v)) * last;  // max(0, NaN) is 0
            const int i = static_cast<int>(p);
            return row[i] + (row[i + 1] - row[i]) * (p - static_cast<float>(i));
        }
    };

    bool bound() const { return !r_.empty(); }
    Lookup lookup() const { return {r_.data(), g_.data(), b_.data(), last_}; }
    float3 operator()(float3 c) const { return lookup()(c); }

private:
    std::vector<float> r_, g_, b_;
    float last_ = 0.0f;
};

// A colour table of either kind: a 3D lookup when the image is laid out as
// one, else tone curves along its first row. Unbound: the colour as it is.
class ColorTable {
public:
    explicit ColorTable(const Texture2D& table) : cube_(table), curves_(cube_.valid() ? Texture2D{} : table) {}
    bool bound() const { return cube_.valid() || curves_.bound(); }
    float3 operator()(float3 c) const {
        if (cube_.valid()) return cube_(c);
        return curves_.bound() ? curves_(c) : c;
    }
    // The tone curves when the table is not a 3D lookup, else null.
    const CurveRows* curveRows() const { return curves_.bound() ? &curves_ : nullptr; }

private:
    Lookup3D cube_;
    CurveRows curves_;
};

}  // namespace shaders
