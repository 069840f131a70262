// Tone and colour adjustments: one pixel in, one pixel out, alpha kept
// unless a kernel says otherwise. Strengths arrive as floats from buffer 0
// up; a kernel whose value is missing takes the value that leaves the
// picture as it is.
#include <cmath>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// --- Tone.

// Buffer 0: the amount added to every channel (0 unchanged, 1 white).
struct Brightness {
    float amount;
    explicit Brightness(const Pass& pass) : amount(pass.value<float>(0)) {}
    float4 operator()(float4 c) const { return {c.rgb() + amount, c.a}; }
};

// Buffer 0: the gamma exponent (1 unchanged, above 1 darker midtones).
struct Gamma {
    float exponent;
    explicit Gamma(const Pass& pass) : exponent(pass.value<float>(0, 1.0f)) {}
    float4 operator()(float4 c) const { return {pow(max(c.rgb(), float3(0.0f)), exponent), c.a}; }
};

// Buffer 0: exposure in stops (0 unchanged, 1 twice as bright).
struct Exposure {
    float gain;
    explicit Exposure(const Pass& pass) : gain(std::exp2(pass.value<float>(0))) {}
    float4 operator()(float4 c) const { return {c.rgb() * gain, c.a}; }
};

// Buffer 0: contrast around mid grey (1 unchanged, 0 flat grey).
struct Contrast {
    float amount;
    explicit Contrast(const Pass& pass) : amount(pass.value<float>(0, 1.0f)) {}
    float4 operator()(float4 c) const { return {adjustContrast(c.rgb(), amount), c.a}; }
};

// Buffer 0: how far towards a faded print (0 unchanged, 1 fully): blacks
// lifted to a tenth, whites held below full, a fifth of the colour gone.
struct Fade {
    float amount;
    explicit Fade(const Pass& pass) : amount(pass.value<float>(0)) {}
    float4 operator()(float4 c) const { return {adjust::fade(c.rgb(), amount), c.a}; }
};

// Buffer 0: the level of the highlights (1 unchanged, below 1 darker,
// above brighter), weighted by how bright the pixel is. Texture 2, when
// bound: a colour table (3D lookup or curves) the highlights take on, by
// the same weight.
struct Highlights {
    float level;
    ColorTable table;
    explicit Highlights(const Pass& pass) : level(pass.value<float>(0, 1.0f)), table(pass.texture(2)) {}
    float4 operator()(float4 c) const {
        float weight = adjust::highlightWeight(c.rgb());
        float3 out = adjust::highlights(c.rgb(), level, weight);
        if (table.bound()) out = mix(out, table(out), weight);
        return {out, c.a};
    }
};

// Buffer 0: the level of the shadows (1 unchanged, above 1 lifted, below
// deepened) as a gamma on the dark tones, weighted by how dark the pixel
// is. Texture 2, when bound: a colour table the shadows take on.
struct Shadows {
    float inverseGamma;
    ColorTable table;
    explicit Shadows(const Pass& pass) : table(pass.texture(2)) {
        inverseGamma = adjust::shadowsInverseGamma(pass.value<float>(0, 1.0f));
    }
    float4 operator()(float4 c) const {
        float weight = adjust::shadowWeight(c.rgb());
        float3 out = adjust::shadows(c.rgb(), inverseGamma, weight);
        if (table.bound()) out = mix(out, table(out), weight);
        return {out, c.a};
    }
};

// Buffers 0 to 4: input black point, midtone gamma, input white point,
// output black and output white, each a colour (red, green, blue, alpha;
// alpha unused).
struct Levels {
    float3 inBlack, gamma, inWhite, outBlack, outWhite;
    explicit Levels(const Pass& pass)
        : inBlack(pass.value4(0).rgb()),
          gamma(pass.value4(1, {1, 1, 1, 1}).rgb()),
          inWhite(pass.value4(2, {1, 1, 1, 1}).rgb()),
          outBlack(pass.value4(3).rgb()),
          outWhite(pass.value4(4, {1, 1, 1, 1}).rgb()) {}
    float4 operator()(float4 c) const { return {levels(c.rgb(), inBlack, gamma, inWhite, outBlack, outWhite), c.a}; }
};

// Buffer 0: shadow lift (0 unchanged, 1 most); buffer 1: highlight level
// (1 unchanged, 0 darkest). The luminance is reshaped and the colour scaled
// with it, so hues keep.
struct HighlightShadow {
    float shadows, highlights;
    explicit HighlightShadow(const Pass& pass)
        : shadows(pass.value<float>(0)), highlights(pass.value<float>(1, 1.0f)) {}
    float4 operator()(float4 c) const {
        float l = luminance(c.rgb());
        if (!(l > 0.0f)) return c;
        float s = 1.0f / (shadows + 1.0f);
        float shadow = clamp(std::pow(l, s) - 0.76f * std::pow(l, 2.0f * s) - l, 0.0f, 1.0f);
        float h = 1.0f / (2.0f - highlights);
        float inverse = 1.0f - l;
        float highlight = clamp(1.0f - (std::pow(inverse, h) - 0.8f * std::pow(inverse, 2.0f * h)) - l, -1.0f, 0.0f);
        return {c.rgb() * ((l + shadow + highlight) / l), c.a};
    }
};

// Buffers 0 and 1: the shadows' tint colour and its strength; buffers 2
// and 3: the highlights'. Each tint is soft-lit onto the tones it belongs
// to, weighted by darkness or brightness.
struct HighlightShadowTint {
    float3 shadowTint, highlightTint;
    float shadowStrength, highlightStrength;
    explicit HighlightShadowTint(const Pass& pass)
        : shadowTint(pass.value4(0).rgb()),
          highlightTint(pass.value4(2).rgb()),
          shadowStrength(pass.value<float>(1)),
          highlightStrength(pass.value<float>(3)) {}
    float4 operator()(float4 c) const {
        float l = luminance(c.rgb());
        float3 out = mix(c.rgb(), blend::softLight(saturate(c.rgb()), shadowTint), shadowStrength * (1.0f - l));
        out = mix(out, blend::softLight(saturate(out), highlightTint), highlightStrength * l);
        return {out, c.a};
    }
};

// Buffer 0: the haze's distance; buffer 1: its slope down the picture.
// Removes a white veil that grows by the slope from top to bottom.
struct Haze {
    float distance, slope, height;
    explicit Haze(const Pass& pass)
        : distance(pass.value<float>(0)), slope(pass.value<float>(1)), height(static_cast<float>(pass.texture(1).height())) {}
    float4 operator()(float4 c, int, int y) const {
        float v = height > 0.0f ? (static_cast<float>(y) + 0.5f) / height : 0.0f;
        return {adjust::removeHaze(c.rgb(), v * slope + distance), c.a};
    }
};

// --- Colour.

// Buffer 0: saturation (1 unchanged, 0 grey).
struct Saturation {
    float amount;
    explicit Saturation(const Pass& pass) : amount(pass.value<float>(0, 1.0f)) {}
    float4 operator()(float4 c) const { return {adjustSaturation(c.rgb(), amount), c.a}; }
};

// Buffer 0: vibrance (0 unchanged): saturates the muted colours more than
// the strong ones.
struct Vibrance {
    float amount;
    explicit Vibrance(const Pass& pass) : amount(pass.value<float>(0)) {}
    float4 operator()(float4 c) const { return {adjust::vibrance(c.rgb(), amount), c.a}; }
};

// Buffer 0: the hue angle in radians.
struct Hue {
    float angle;
    explicit Hue(const Pass& pass) : angle(pass.value<float>(0)) {}
    float4 operator()(float4 c) const { return {rotateHue(c.rgb(), angle), c.a}; }
};

// Buffer 0: warmth (0 unchanged, positive warmer, negative cooler).
struct Temperature {
    float amount;
    explicit Temperature(const Pass& pass) : amount(pass.value<float>(0)) {}
    float4 operator()(float4 c) const { return {adjust::temperature(c.rgb(), amount), c.a}; }
};

// Buffer 0: temperature (0 unchanged, positive warmer, negative cooler);
// buffer 1: tint (0 unchanged, positive towards magenta, negative green).
struct WhiteBalance {
    float temperature, tint;
    explicit WhiteBalance(const Pass& pass) : temperature(pass.value<float>(0)), tint(pass.value<float>(1)) {}
    float4 operator()(float4 c) const { return {adjust::whiteBalance(c.rgb(), temperature, tint), c.a}; }
};

// Buffers 0 to 3: factors of red, green, blue and alpha.
struct ChannelScale {
    float4 factors;
    explicit ChannelScale(const Pass& pass)
        : factors(pass.value<float>(0, 1.0f), pass.value<float>(1, 1.0f), pass.value<float>(2, 1.0f),
                  pass.value<float>(3, 1.0f)) {}
    float4 operator()(float4 c) const { return c * factors; }
};

// Buffers 0 and 1: the colours of black and of white; the luminance picks
// between them.
struct FalseColor {
    float3 dark, light;
    explicit FalseColor(const Pass& pass) : dark(pass.value4(0).rgb()), light(pass.value4(1).rgb()) {}
    float4 operator()(float4 c) const { return {mix(dark, light, luminance(c.rgb())), c.a}; }
};

// Buffer 0: strength; buffer 1: a 4 x 4 matrix as four columns. The
// matrix times the colour (alpha included), mixed over the original.
struct ColorMatrix {
    float strength;
    float m[16];
    explicit ColorMatrix(const Pass& pass) : strength(pass.value<float>(0, 1.0f)) {
        struct Columns {
            float v[16];
        };
        Columns identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        Columns columns = pass.value<Columns>(1, identity);
        std::copy(columns.v, columns.v + 16, m);
    }
    float4 operator()(float4 c) const {
        float4 t{m[0] * c.r + m[4] * c.g + m[8] * c.b + m[12] * c.a, m[1] * c.r + m[5] * c.g + m[9] * c.b + m[13] * c.a,
                 m[2] * c.r + m[6] * c.g + m[10] * c.b + m[14] * c.a, m[3] * c.r + m[7] * c.g + m[11] * c.b + m[15] * c.a};
        return mix(c, t, strength);
    }
};

// Buffer 0: strength; texture 2: the colour table (a 3D lookup, or tone
// curves). Without a table the picture passes unchanged.
struct Lookup {
    float strength;
    ColorTable table;
    explicit Lookup(const Pass& pass) : strength(pass.value<float>(0, 1.0f)), table(pass.texture(2)) {}
    float4 operator()(float4 c) const {
        if (!table.bound()) return c;
        return {applyIntensity(c.rgb(), table(c.rgb()), strength), c.a};
    }
};

// Buffer 0: the angle in degrees, clockwise about the picture's centre.
// The picture turns inside its own frame; corners it leaves are
// transparent black.
struct Rotate {
    Texture2D in;
    float cs, sn, cx, cy;
    explicit Rotate(const Pass& pass) : in(pass.texture(1)) {
        float radians = pass.value<float>(0) * 0.017453292f;
        if (!std::isfinite(radians)) radians = 0.0f;
        cs = std::cos(radians), sn = std::sin(radians);
        cx = static_cast<float>(in.width()) * 0.5f, cy = static_cast<float>(in.height()) * 0.5f;
    }
    float4 operator()(int x, int y) const {
        // The source of an output pixel: turned back by the angle.
        float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        float sx = cx + cs * dx + sn * dy, sy = cy - sn * dx + cs * dy;
        if (!(sx >= 0.0f && sy >= 0.0f && sx <= static_cast<float>(in.width()) && sy <= static_cast<float>(in.height())))
            return {};
        return in.sampleAt(sx, sy);
    }
};

// The luminance as grey.
struct Luminance {
    explicit Luminance(const Pass&) {}
    float4 operator()(float4 c) const { return {float3(luminance(c.rgb())), c.a}; }
};

// Buffer 0: the threshold; white at or above it, black below.
struct LuminanceThreshold {
    float threshold;
    explicit LuminanceThreshold(const Pass& pass) : threshold(pass.value<float>(0, 0.5f)) {}
    float4 operator()(float4 c) const { return {float3(step(threshold, luminance(c.rgb()))), c.a}; }
};

}  // namespace

void addAdjustmentKernels(gpu::KernelRegistry& registry) {
    registry.add("brightnessKernel", pointKernel<Brightness>, onFrame({{0, arg::float1}}));
    registry.add("gammaKernel", pointKernel<Gamma>, onFrame({{0, arg::float1}}));
    registry.add("exposureKernel", pointKernel<Exposure>, onFrame({{0, arg::float1}}));
    registry.add("contrastKernel", pointKernel<Contrast>, onFrame({{0, arg::float1}}));
    registry.add("fadeKernel", pointKernel<Fade>, onFrame({{0, arg::float1}}));
    registry.add("highlightKernel", pointKernel<Highlights>, onFrameAndLayer({{0, arg::float1}}));
    registry.add("shadowsKernel", pointKernel<Shadows>, onFrameAndLayer({{0, arg::float1}}));
    registry.add("levelsKernel", pointKernel<Levels>, onFrame({{0, arg::float4}, {1, arg::float4}, {2, arg::float4}, {3, arg::float4}, {4, arg::float4}}));
    registry.add("highlightShadowKernel", pointKernel<HighlightShadow>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("highlightShadowTintKernel", pointKernel<HighlightShadowTint>, onFrame({{0, arg::float4}, {1, arg::float1}, {2, arg::float4}, {3, arg::float1}}));
    registry.add("hazeKernel", pointKernel<Haze>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("saturationKernel", pointKernel<Saturation>, onFrame({{0, arg::float1}}));
    registry.add("vibranceKernel", pointKernel<Vibrance>, onFrame({{0, arg::float1}}));
    registry.add("hueKernel", pointKernel<Hue>, onFrame({{0, arg::float1}}));
    registry.add("temperatureKernel", pointKernel<Temperature>, onFrame({{0, arg::float1}}));
    registry.add("whiteBalanceKernel", pointKernel<WhiteBalance>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("rgbaKernel", pointKernel<ChannelScale>, onFrame({{0, arg::float1}, {1, arg::float1}, {2, arg::float1}, {3, arg::float1}}));
    registry.add("falseColorKernel", pointKernel<FalseColor>, onFrame({{0, arg::float4}, {1, arg::float4}}));
    registry.add("colorMatrixKernel", pointKernel<ColorMatrix>, onFrame({{0, arg::float1}, {1, arg::float4x4}}));
    registry.add("lookupKernel", pointKernel<Lookup>, onFrameAndLayer({{0, arg::float1}}));
    registry.add("rotateKernel", pixelKernel<Rotate>, onFrame({{0, arg::float1}}));
    registry.add("luminanceKernel", pointKernel<Luminance>, onFrame());
    registry.add("luminanceThresholdKernel", pointKernel<LuminanceThreshold>, onFrame({{0, arg::float1}}));
}

}  // namespace shaders
