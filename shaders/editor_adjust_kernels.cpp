// The photo editor's adjustments in one pass ("adjustKernel"): each tool a
// stage from the shared adjustment blocks (color_ops.h), in the order a
// photographer expects them to act, and each stage skipped at its neutral
// value. With every stage neutral the pass is a copy.
//
// Buffers (4-byte floats unless said): 0 brightness, 1 exposure (stops),
// 2 temperature, 3 contrast, 4 saturation, 5 sharpen, 6 fade, 7 highlight,
// 8 shadows, 9 gamma, 10 hue (radians), 11 vibrance, 12 white balance's
// temperature, 13 tint, 14 haze, 15 haze slope, 16 vintage, 17 monochrome,
// 18 the monochrome tint (four floats), 19 noise reduction. Texture 2: the
// vintage colour table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"

namespace shaders {

namespace {

// NaN to 0 and infinities to the largest finite value, so no stage after
// an extreme value sees anything but a finite colour.
inline float finite(float v) { return v == v ? std::clamp(v, -3.0e38f, 3.0e38f) : 0.0f; }
inline float3 finite(float3 c) { return {finite(c.r), finite(c.g), finite(c.b)}; }

struct Adjust {
    float brightness, gain, temperature, contrast, saturation, sharpen, fade, highlightLevel, shadowsInverseGamma,
        gamma, hueCos, hueSin, vibrance, whiteBalance, tint, haze, hazeSlope, vintage, monochrome, noise;
    float3 tone;
    float height;
    ColorTable table;
    bool doExposure, doBrightness, doContrast, doHighlights, doShadows, doGamma, doFade, doHaze, doWhiteBalance,
        doTemperature, doHue, doSaturation, doVibrance, doVintage, doMonochrome, doSharpen, doNoise;

    explicit Adjust(const Pass& pass)
        : brightness(pass.value<float>(0)),
          gain(std::exp2(pass.value<float>(1))),
          temperature(pass.value<float>(2) * 0.125f),  // the tool's -8 ... 8 to the filter's -1 ... 1
          contrast(pass.value<float>(3, 1.0f)),
          saturation(pass.value<float>(4, 1.0f)),
          sharpen(pass.value<float>(5)),
          fade(pass.value<float>(6)),
          highlightLevel(1.0f + pass.value<float>(7) * 0.1f),  // -10 ... 10 to levels 0 ... 2
          shadowsInverseGamma(adjust::shadowsInverseGamma(1.0f + pass.value<float>(8) * 0.1f)),
          gamma(pass.value<float>(9, 1.0f)),
          vibrance(pass.value<float>(11)),
          whiteBalance(pass.value<float>(12)),
          tint(pass.value<float>(13)),
          haze(pass.value<float>(14)),
          hazeSlope(pass.value<float>(15)),
          vintage(pass.value<float>(16) * 0.1f),  // -10 ... 10 to -1 ... 1
          monochrome(pass.value<float>(17)),
          noise(std::clamp(pass.value<float>(19) * 0.1f, 0.0f, 1.0f)),
          tone(pass.value4(18).rgb()),
          height(static_cast<float>(pass.texture(1).height())),
          table(pass.texture(2)) {
        const float hue = pass.value<float>(10);
        hueCos = std::cos(hue), hueSin = std::sin(hue);
        doBrightness = brightness != 0.0f;
        doExposure = gain != 1.0f;
        doContrast = contrast != 1.0f;
        doHighlights = highlightLevel != 1.0f;
        doShadows = shadowsInverseGamma != 1.0f;
        doGamma = gamma != 1.0f;
        doFade = fade != 0.0f;
        doHaze = haze != 0.0f || hazeSlope != 0.0f;
        doWhiteBalance = whiteBalance != 0.0f || tint != 0.0f;
        doTemperature = temperature != 0.0f;
        doHue = hue != 0.0f;
        doSaturation = saturation != 1.0f;
        doVibrance = vibrance != 0.0f;
        doVintage = vintage != 0.0f && table.bound();
        doMonochrome = monochrome != 0.0f;
        doSharpen = sharpen != 0.0f;
        doNoise = noise > 0.0f;
    }

    bool neutral() const {
        return !(doBrightness || doExposure || doContrast || doHighlights || doShadows || doGamma || doFade || doHaze ||
                 doWhiteBalance || doTemperature || doHue || doSaturation || doVibrance || doVintage || doMonochrome ||
                 doSharpen || doNoise);
    }

    std::pair<int, int> reach() const { return doSharpen || doNoise ? std::pair{1, 1} : std::pair{0, 0}; }

    // Runs `stage` over every colour of the row: one short loop per stage,
    // which the compiler turns into vector code where the stage allows.
    template <class Stage>
    static void each(const RowOut& out, int n, Stage stage) {
        float *__restrict r = out.r, *__restrict g = out.g, *__restrict b = out.b;
        for (int i = 0; i < n; ++i) {
            const float3 c = stage(float3{r[i], g[i], b[i]});
            r[i] = c.r, g[i] = c.g, b[i] = c.b;
        }
    }

    // Colours in blocks of at most this many, which stay in the first-level
    // cache from one stage to the next.
    static constexpr int block = 512;

    // Each channel mixed towards its tone curve's value by `amount`, in three
    // loops: positions in the curve (vector code), the two entries around
    // each read one by one (the compiler makes no gathers of them), then
    // the interpolation and the mix (vector code). Through one stage lambda
    // the whole lookup stayed scalar.
    static void towardsCurves(const RowOut& out, int n, const CurveRows::Lookup& lut, float amount) {
        alignas(64) int index[block];
        alignas(64) float fraction[block], low[block], high[block];
        for (auto [channel, curve] : {std::pair{out.r, lut.r}, std::pair{out.g, lut.g}, std::pair{out.b, lut.b}}) {
            float* __restrict c = channel;
            for (int i = 0; i < n; ++i) {
                c[i] = finite(c[i]);
                const float p = std::min(1.0f, std::max(0.0f, c[i])) * lut.last;  // as CurveRows reads it
                index[i] = static_cast<int>(p);
                fraction[i] = p - static_cast<float>(index[i]);
            }
            for (int i = 0; i < n; ++i) low[i] = curve[index[i]], high[i] = curve[index[i] + 1];
            for (int i = 0; i < n; ++i) c[i] = mix(c[i], low[i] + (high[i] - low[i]) * fraction[i], amount);
        }
    }

    // The colour stages, in order, over the n colours of `out`.
    void colour(const RowOut& out, int n, int y) const {
        if (doExposure) each(out, n, [g = gain](float3 c) { return c * g; });
        if (doBrightness) each(out, n, [v = brightness](float3 c) { return c + v; });
        if (doContrast) each(out, n, [v = contrast](float3 c) { return adjustContrast(c, v); });
        if (doHighlights)
            each(out, n, [v = highlightLevel](float3 c) { return adjust::highlights(c, v, adjust::highlightWeight(c)); });
        if (doShadows)
            each(out, n, [v = shadowsInverseGamma](float3 c) { return adjust::shadows(c, v, adjust::shadowWeight(c)); });
        if (doGamma) each(out, n, [v = gamma](float3 c) { return adjust::power(c, v); });
        if (doFade) each(out, n, [v = fade](float3 c) { return adjust::fade(c, v); });
        if (doHaze) {
            const float v = height > 0.0f ? (static_cast<float>(y) + 0.5f) / height : 0.0f;
            each(out, n, [veil = v * hazeSlope + haze](float3 c) { return adjust::removeHaze(c, veil); });
        }
        if (doWhiteBalance) each(out, n, [t = whiteBalance, u = tint](float3 c) { return adjust::whiteBalance(c, t, u); });
        if (doTemperature) each(out, n, [v = temperature](float3 c) { return adjust::temperature(c, v); });
        if (doHue) each(out, n, [cs = hueCos, sn = hueSin](float3 c) { return rotateHue(c, cs, sn); });
        if (doSaturation) each(out, n, [v = saturation](float3 c) { return adjustSaturation(c, v); });
        if (doVibrance) each(out, n, [v = vibrance](float3 c) { return adjust::vibrance(c, v); });
        // The table is indexed by the colour: only finite colours reach it.
        if (doVintage) {
            if (const CurveRows* rows = table.curveRows())
                towardsCurves(out, n, rows->lookup(), vintage);
            else
                each(out, n, [this](float3 c) { c = finite(c); return mix(c, table(c), vintage); });
        }
        if (doMonochrome) each(out, n, [t = tone, v = monochrome](float3 c) { return adjust::monochrome(c, t, v); });
    }

    // Towards the mean of the 3 x 3 neighbourhood, then the sharpening's push
    // added. One loop per combination, with the amounts in locals and the
    // rows unaliased, so that each vectorises. The mean sums each column of
    // three once and then three neighbouring columns: four additions a
    // colour in place of eight.
    template <bool Noise, bool Sharpen>
    void neighbourhood(const RowWindow& w, int x0, int n, const RowOut& out) const {
        const RowWindow::Row up = w.row(-1), mid = w.row(0), down = w.row(1);
        const float amountNoise = noise, amountSharpen = sharpen;
        alignas(64) float columnSums[block + 2];
        auto channel = [&](const float* __restrict u, const float* __restrict m, const float* __restrict d,
                           float* __restrict o) {
            u += x0, m += x0, d += x0;
            float* __restrict column = columnSums + 1;  // column[i] for i in -1 ... n
            if constexpr (Noise)
                for (int i = -1; i <= n; ++i) column[i] = u[i] + m[i] + d[i];
            for (int i = 0; i < n; ++i) {
                float v = m[i];
                if constexpr (Noise) {
                    const float mean = (column[i - 1] + column[i] + column[i + 1]) * (1.0f / 9.0f);
                    v += (mean - m[i]) * amountNoise;
                }
                if constexpr (Sharpen) v += sharpenTap(u, m, d, i, amountSharpen) - m[i];
                o[i] = v;
            }
        };
        channel(up.r, mid.r, down.r, out.r);
        channel(up.g, mid.g, down.g, out.g);
        channel(up.b, mid.b, down.b, out.b);
    }

    // The input's colours of columns start ... start + n - 1 of row y: through
    // the window when a neighbourhood is read, else straight from the row.
    void input(const Texture2D& in, const RowWindow& w, int y, int start, int n, const RowOut& out) const {
        if (doNoise || doSharpen) {
            std::memcpy(out.a, w.row(0).a + start, static_cast<std::size_t>(n) * sizeof(float));
            if (doNoise && doSharpen) neighbourhood<true, true>(w, start, n, out);
            else if (doNoise) neighbourhood<true, false>(w, start, n, out);
            else neighbourhood<false, true>(w, start, n, out);
        } else if (in.format() == gpu::PixelFormat::bgra32) {
            loadRow8<true>(in.row(y) + static_cast<std::size_t>(start) * 4, n, out);
        } else if (in.format() == gpu::PixelFormat::rgba32) {
            loadRow8<false>(in.row(y) + static_cast<std::size_t>(start) * 4, n, out);
        } else {
            for (int i = 0; i < n; ++i) out.set(i, in.load(start + i, y));
        }
    }
};

void store(const Texture2D& out, int y, int start, int n, const RowOut& colours) {
    std::uint8_t* dst = out.row(y) + static_cast<std::size_t>(start) * 4;
    if (out.format() == gpu::PixelFormat::bgra32) storeRow8<true>(colours, n, dst);
    else if (out.format() == gpu::PixelFormat::rgba32) storeRow8<false>(colours, n, dst);
    else
        for (int i = 0; i < n; ++i) out.store(start + i, y, {colours.r[i], colours.g[i], colours.b[i], colours.a[i]});
}

// The stages over a band of rows a block of colours at a time: each block
// is read, adjusted and written while it stays in the first-level cache.
// Positions off the input are transparent black, as Texture2D::read gives
// them.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void adjustRows(const gpu::KernelArguments& arguments,
                                                         const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!out.bound()) return;
    const Adjust kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const int inX1 = in.bound() ? std::clamp(in.width(), x0, x1) : x0;
    const auto [reachX, reachY] = kernel.reach();
    RowWindow window(in, reachX, reachY, false);  // the stages read no luminance
    alignas(64) float channels[4][Adjust::block];
    const RowOut colours{channels[0], channels[1], channels[2], channels[3]};
    for (int y = y0; y < y1; ++y) {
        const int inputEnd = in.bound() && y < in.height() ? inX1 : x0;
        if (inputEnd > x0 && (reachX > 0 || reachY > 0)) window.centreOn(y);
        for (int start = x0; start < x1; start += Adjust::block) {
            const int n = std::min(Adjust::block, x1 - start), m = std::clamp(inputEnd - start, 0, n);
            if (m > 0) {
                kernel.input(in, window, y, start, m, colours);
                kernel.colour(colours, m, y);
            }
            for (int i = m; i < n; ++i) colours.set(i, float4{});
            store(out, y, start, n, colours);
        }
    }
}

// With every stage neutral and like textures, the rows are copied as they
// are; otherwise the stages run over a window of the input.
void adjustKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (out.bound() && in.bound() && out.format() == in.format() && out.width() == in.width() &&
        out.height() == in.height() && (in.format() == gpu::PixelFormat::bgra32 || in.format() == gpu::PixelFormat::rgba32) &&
        Adjust(pass).neutral()) {
        const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
        const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
        for (int y = y0; y < y1 && x0 < x1; ++y)
            std::memcpy(out.row(y) + static_cast<std::size_t>(x0) * 4, in.row(y) + static_cast<std::size_t>(x0) * 4,
                        static_cast<std::size_t>(x1 - x0) * 4);
        return;
    }
    adjustRows(arguments, region);
}

}  // namespace

void addEditorAdjustKernels(gpu::KernelRegistry& registry) {
    std::vector<gpu::BufferArgument> buffers;
    for (int i = 0; i <= 19; ++i) buffers.push_back({i, i == 18 ? arg::float4 : arg::float1});
    registry.add("adjustKernel", adjustKernel, onFrameAndLayer(std::move(buffers)));
}

}  // namespace shaders
