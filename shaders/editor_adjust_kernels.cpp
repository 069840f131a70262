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
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"
#include "shaders/vector_intrinsics.h"

namespace shaders {

namespace {

// NaN to 0 and infinities to the largest finite value, so no stage after
// an extreme value sees anything but a finite colour.
inline float finite(float v) { return v == v ? std::clamp(v, -3.0e38f, 3.0e38f) : 0.0f; }
inline float3 finite(float3 c) { return {finite(c.r), finite(c.g), finite(c.b)}; }

// x to the power e for x >= 0 with a relative error under 2e-5 for the
// editor's powers (about 0.1 ... 10): an 8-bit result moves by at most one
// level, and only where it lay within a few thousandths of a level of a
// rounding step. Cheaper than the shared adjust::power: log2 of the
// mantissa by a polynomial (no division) and 2^f over [-0.5, 0.5] in four
// terms. As there, 0 to a positive power is (about) 0, to the power 0 is 1,
// and a NaN power counts as 0.
inline float quickPower(float x, float e) {
    // x = m * 2^k with m in [sqrt(1/2), sqrt(2)).
    const std::int32_t bits = std::bit_cast<std::int32_t>(std::max(x, 0.0f)) - 0x3f3504f3;
    const float k = static_cast<float>(bits >> 23);
    const float t = std::bit_cast<float>((bits & 0x007fffff) + 0x3f3504f3) - 1.0f;
    // log2(1 + t) for t in [-0.293, 0.414], within 4.2e-6 (Chebyshev fit).
    const float log2m =
        t * (1.4427004f + t * (-0.72119575f + t * (0.47992557f + t * (-0.36692577f + t * (0.31689819f + t * -0.20228926f)))));
    float y = e * (k + log2m);
    y = y == y ? std::clamp(y, -126.0f, 126.0f) : 0.0f;
    // 2^y = 2^i * 2^f, i the nearest integer (added to 1.5 * 2^23, the float
    // holds it in its low bits), f in [-0.5, 0.5]; 2^f within 7e-6.
    const float shifted = y + 12582912.0f, f = y - (shifted - 12582912.0f);
    const float p = 1.0f + f * (0.69313673f + f * (0.24022530f + f * (0.055838283f + f * 0.0096567103f)));
    const std::int32_t i = std::bit_cast<std::int32_t>(shifted) - 0x4b400000;
    return p * std::bit_cast<float>((i + 127) << 23);
}
inline float3 quickPower(float3 c, float e) { return {quickPower(c.r, e), quickPower(c.g, e), quickPower(c.b, e)}; }

// A 256-entry tone curve whose entries are exact 8-bit values (b / 255),
// held as bytes: `low` the entry at each index, `high` the next one (the
// last repeated), so that a read of two neighbours is two table reads.
struct CurveBytes {
    alignas(64) std::uint8_t low[256], high[256];
    // False when the row is not 256 such entries.
    bool fill(const float* row, float last) {
        if (last != 255.0f) return false;
        for (int x = 0; x <= 255; ++x) {
            const std::uint8_t b = Texture2D::unorm8(row[x]);
            if (static_cast<float>(b) * (1.0f / 255.0f) != row[x]) return false;
            low[x] = b;
        }
        for (int x = 0; x <= 255; ++x) high[x] = low[std::min(x + 1, 255)];
        return true;
    }
};

#if defined(QUORIN_HAS_WIDE_VECTORS)
// GCC 12 warns of the "undefined" vectors its AVX-512 intrinsics start
// from, inlined into the vector code down to the matching pop.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The entries at n indices (0 ... 255) as floats, 64 at a time: the
// indices narrowed to bytes, each table's 256 bytes read by two 128-byte
// permutes and a select on the index's top bit, the bytes widened back.
#define QUORIN_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// 64 bytes to 64 floats (b / 255, as an 8-bit texture reads).
QUORIN_BYTE_PERMUTES inline void widenBytes(__m512i bytes, float* out) {
    const __m512 k = _mm512_set1_ps(1.0f / 255.0f);
    _mm512_storeu_ps(out, _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(bytes))), k));
    _mm512_storeu_ps(out + 16, _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 1))), k));
    _mm512_storeu_ps(out + 32, _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 2))), k));
    _mm512_storeu_ps(out + 48, _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 3))), k));
}

QUORIN_BYTE_PERMUTES void readCurveBytes(const CurveBytes& curve, const int* index,
                                                                          int n, float* low, float* high) {
    const __m512i low0 = _mm512_load_si512(curve.low), low1 = _mm512_load_si512(curve.low + 64),
                  low2 = _mm512_load_si512(curve.low + 128), low3 = _mm512_load_si512(curve.low + 192);
    const __m512i high0 = _mm512_load_si512(curve.high), high1 = _mm512_load_si512(curve.high + 64),
                  high2 = _mm512_load_si512(curve.high + 128), high3 = _mm512_load_si512(curve.high + 192);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        __m512i at = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(_mm512_loadu_si512(index + i)));
        at = _mm512_inserti32x4(at, _mm512_cvtepi32_epi8(_mm512_loadu_si512(index + i + 16)), 1);
        at = _mm512_inserti32x4(at, _mm512_cvtepi32_epi8(_mm512_loadu_si512(index + i + 32)), 2);
        at = _mm512_inserti32x4(at, _mm512_cvtepi32_epi8(_mm512_loadu_si512(index + i + 48)), 3);
        const __mmask64 upper = _mm512_movepi8_mask(at);
        const __m512i l = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(low0, at, low1),
                                                 _mm512_permutex2var_epi8(low2, at, low3));
        const __m512i h = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(high0, at, high1),
                                                 _mm512_permutex2var_epi8(high2, at, high3));
        widenBytes(l, low + i);
        widenBytes(h, high + i);
    }
    for (; i < n; ++i)
        low[i] = static_cast<float>(curve.low[index[i]]) * (1.0f / 255.0f),
        high[i] = static_cast<float>(curve.high[index[i]]) * (1.0f / 255.0f);
}
#define QUORIN_WIDE_PERMUTES __attribute__((target(QUORIN_WIDE_TARGET ",avx512vbmi")))
// The curve's entries at 16 indices (0 ... 255, one a 32-bit lane) as
// floats b / 255: each lane's low byte indexes the table's 256 bytes (two
// 128-byte permutes and a select on the index's top bit).
QUORIN_WIDE_PERMUTES inline __m512 curveEntries16(__m512i at, __m512i t0, __m512i t1, __m512i t2, __m512i t3,
                                                  __m512 k) {
    const __mmask64 upper = _mm512_movepi8_mask(at);
    const __m512i bytes =
        _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t0, at, t1), _mm512_permutex2var_epi8(t2, at, t3));
    return _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(bytes, _mm512_set1_epi32(0xff))), k);
}

// One channel of n colours mixed towards its curve by `amount`, sixteen at
// a time in registers: the steps of Adjust::towardsCurves (the colour made
// finite, its position in the curve, the two entries around it read by
// byte permutes, the interpolation, the mix) without the arrays between
// them. The compiler rounds that loop's steps a little differently here and
// there: a channel moves by at most one 8-bit level, and very rarely.
QUORIN_WIDE_PERMUTES void towardsCurveBytes(float* c, int n, const CurveBytes& curve, float last, float amount) {
    const __m512i low0 = _mm512_load_si512(curve.low), low1 = _mm512_load_si512(curve.low + 64),
                  low2 = _mm512_load_si512(curve.low + 128), low3 = _mm512_load_si512(curve.low + 192);
    const __m512i high0 = _mm512_load_si512(curve.high), high1 = _mm512_load_si512(curve.high + 64),
                  high2 = _mm512_load_si512(curve.high + 128), high3 = _mm512_load_si512(curve.high + 192);
    const __m512 k = _mm512_set1_ps(1.0f / 255.0f), weight = _mm512_set1_ps(amount);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 live = lanesOf(n - i);
        __m512 v = _mm512_maskz_loadu_ps(live, c + i);
        // finite(): NaN to 0, else clamped to +-3e38.
        v = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(v, v, _CMP_ORD_Q),
                                _mm512_min_ps(_mm512_max_ps(v, _mm512_set1_ps(-3.0e38f)), _mm512_set1_ps(3.0e38f)));
        const __m512 p =
            _mm512_mul_ps(_mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(1.0f)), _mm512_set1_ps(last));
        const __m512i at = _mm512_cvttps_epi32(p);
        const __m512 fraction = _mm512_sub_ps(p, _mm512_cvtepi32_ps(at));
        const __m512 low = curveEntries16(at, low0, low1, low2, low3, k);
        const __m512 high = curveEntries16(at, high0, high1, high2, high3, k);
        const __m512 curveValue = _mm512_fmadd_ps(_mm512_sub_ps(high, low), fraction, low);
        const __m512 mixed = _mm512_fmadd_ps(_mm512_sub_ps(curveValue, v), weight, v);
        storeLanes(c + i, live, mixed);
    }
}
const bool byteCurveReads = pix::wideVectors() && __builtin_cpu_supports("avx512vbmi");

// quickPower of 16 values for a finite power, with the same operations in
// the same order (the polynomials' multiply-adds fused as the compiler
// fuses them in the scalar one), so every result is the same float. Written
// out because the compiler's vector code of the scalar one spends about a
// third of its operations on the NaN test and the clamp (compares and
// blends); with a finite power the product is never NaN, the clamp is a
// min and a max, and 2^i is one scale instruction (exact, as the multiply).
#define QUORIN_WIDE_POWERS QUORIN_WIDE
QUORIN_WIDE_POWERS inline __m512 quickPower16(__m512 x, __m512 e) {
    const __m512i bits = _mm512_sub_epi32(_mm512_castps_si512(_mm512_max_ps(_mm512_setzero_ps(), x)),
                                          _mm512_set1_epi32(0x3f3504f3));
    const __m512 k = _mm512_cvtepi32_ps(_mm512_srai_epi32(bits, 23));
    const __m512 t = _mm512_sub_ps(
        _mm512_castsi512_ps(_mm512_add_epi32(_mm512_and_si512(bits, _mm512_set1_epi32(0x007fffff)),
                                             _mm512_set1_epi32(0x3f3504f3))),
        _mm512_set1_ps(1.0f));
    __m512 log2m = _mm512_fmadd_ps(t, _mm512_set1_ps(-0.20228926f), _mm512_set1_ps(0.31689819f));
    log2m = _mm512_fmadd_ps(t, log2m, _mm512_set1_ps(-0.36692577f));
    log2m = _mm512_fmadd_ps(t, log2m, _mm512_set1_ps(0.47992557f));
    log2m = _mm512_fmadd_ps(t, log2m, _mm512_set1_ps(-0.72119575f));
    log2m = _mm512_fmadd_ps(t, log2m, _mm512_set1_ps(1.4427004f));
    __m512 y = _mm512_mul_ps(e, _mm512_fmadd_ps(t, log2m, k));
    y = _mm512_min_ps(_mm512_max_ps(y, _mm512_set1_ps(-126.0f)), _mm512_set1_ps(126.0f));
    const __m512 i = _mm512_sub_ps(_mm512_add_ps(y, _mm512_set1_ps(12582912.0f)), _mm512_set1_ps(12582912.0f));
    const __m512 f = _mm512_sub_ps(y, i);
    __m512 p = _mm512_fmadd_ps(f, _mm512_set1_ps(0.0096567103f), _mm512_set1_ps(0.055838283f));
    p = _mm512_fmadd_ps(f, p, _mm512_set1_ps(0.24022530f));
    p = _mm512_fmadd_ps(f, p, _mm512_set1_ps(0.69313673f));
    p = _mm512_fmadd_ps(f, p, _mm512_set1_ps(1.0f));
    return _mm512_scalef_ps(p, i);
}

// out[i] = quickPower(in[i], e) for n values and a finite e (out may be in).
QUORIN_WIDE_POWERS void quickPowers(const float* in, float* out, int n, float e) {
    const __m512 power = _mm512_set1_ps(e);
    int i = 0;
    for (; i + 16 <= n; i += 16) _mm512_storeu_ps(out + i, quickPower16(_mm512_loadu_ps(in + i), power));
    if (i < n) {
        const auto live = static_cast<__mmask16>((1u << (n - i)) - 1);
        _mm512_mask_storeu_ps(out + i, live, quickPower16(_mm512_maskz_loadu_ps(live, in + i), power));
    }
}
const bool widePowers = pix::wideVectors();
#pragma GCC diagnostic pop
#else
constexpr bool byteCurveReads = false;
void readCurveBytes(const CurveBytes&, const int*, int, float*, float*) {}
void towardsCurveBytes(float*, int, const CurveBytes&, float, float) {}
constexpr bool widePowers = false;
void quickPowers(const float*, float*, int, float) {}
#endif

// The r, g and b of one row of floats.
struct Channels {
    const float *r, *g, *b;
};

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
        if (doVintage && byteCurveReads)
            if (const CurveRows* rows = table.curveRows()) {
                const CurveRows::Lookup lut = rows->lookup();
                curvesAsBytes = curveBytes[0].fill(lut.r, lut.last) && curveBytes[1].fill(lut.g, lut.last) &&
                                curveBytes[2].fill(lut.b, lut.last);
            }
    }

    // The vintage curves as bytes, when they hold exact 8-bit entries and
    // the processor reads bytes by permutes.
    CurveBytes curveBytes[3];
    bool curvesAsBytes = false;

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
    // each (by byte permutes where the curves allow, else one by one: the
    // compiler makes no gathers of them, and gathers were slower), then the
    // interpolation and the mix (vector code). Through one stage lambda the
    // whole lookup stayed scalar.
    void towardsCurves(const RowOut& out, int n, const CurveRows::Lookup& lut, float amount) const {
        alignas(64) int index[block];
        alignas(64) float fraction[block], low[block], high[block];
        int k = 0;
        for (auto [channel, curve] : {std::pair{out.r, lut.r}, std::pair{out.g, lut.g}, std::pair{out.b, lut.b}}) {
            const CurveBytes& bytes = curveBytes[k++];
            float* __restrict c = channel;
            for (int i = 0; i < n; ++i) {
                c[i] = finite(c[i]);
                const float p = std::min(1.0f, std::max(0.0f, c[i])) * lut.last;  // as CurveRows reads it
                index[i] = static_cast<int>(p);
                fraction[i] = p - static_cast<float>(index[i]);
            }
            if (curvesAsBytes) readCurveBytes(bytes, index, n, low, high);
            else
                for (int i = 0; i < n; ++i) low[i] = curve[index[i]], high[i] = curve[index[i] + 1];
            for (int i = 0; i < n; ++i) c[i] = mix(c[i], low[i] + (high[i] - low[i]) * fraction[i], amount);
        }
    }

    // The colour stages, in order, over the n colours of `out`.
    template <bool Wide>
    void colour(const RowOut& out, int n, int y) const {
        if (doExposure) each(out, n, [g = gain](float3 c) { return c * g; });
        if (doBrightness) each(out, n, [v = brightness](float3 c) { return c + v; });
        if (doContrast) each(out, n, [v = contrast](float3 c) { return adjustContrast(c, v); });
        if (doHighlights)
            each(out, n, [v = highlightLevel](float3 c) { return adjust::highlights(c, v, adjust::highlightWeight(c)); });
        if (doShadows) {
            if (Wide && widePowers && std::isfinite(shadowsInverseGamma)) {
                alignas(64) float powers[3][block];
                const float* channels[] = {out.r, out.g, out.b};
                for (int k = 0; k < 3; ++k) quickPowers(channels[k], powers[k], n, shadowsInverseGamma);
                float *__restrict r = out.r, *__restrict g = out.g, *__restrict b = out.b;
                for (int i = 0; i < n; ++i) {
                    const float3 c{r[i], g[i], b[i]};
                    const float3 m = mix(c, float3{powers[0][i], powers[1][i], powers[2][i]}, adjust::shadowWeight(c));
                    r[i] = m.r, g[i] = m.g, b[i] = m.b;
                }
            } else {
                each(out, n, [v = shadowsInverseGamma](float3 c) { return mix(c, quickPower(c, v), adjust::shadowWeight(c)); });
            }
        }
        if (doGamma) {
            if (Wide && widePowers && std::isfinite(gamma))
                for (float* channel : {out.r, out.g, out.b}) quickPowers(channel, channel, n, gamma);
            else
                each(out, n, [v = gamma](float3 c) { return quickPower(c, v); });
        }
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
            const CurveRows* rows = table.curveRows();
            if (rows && Wide && curvesAsBytes) {
                const float last = rows->lookup().last;
                towardsCurveBytes(out.r, n, curveBytes[0], last, vintage);
                towardsCurveBytes(out.g, n, curveBytes[1], last, vintage);
                towardsCurveBytes(out.b, n, curveBytes[2], last, vintage);
            } else if (rows) {
                towardsCurves(out, n, rows->lookup(), vintage);
            } else {
                each(out, n, [this](float3 c) { c = finite(c); return mix(c, table(c), vintage); });
            }
        }
        if (doMonochrome) each(out, n, [t = tone, v = monochrome](float3 c) { return adjust::monochrome(c, t, v); });
    }

    // Towards the mean of the 3 x 3 neighbourhood, then the sharpening's push
    // added. One loop per combination, with the amounts in locals and the
    // rows unaliased, so that each vectorises. The mean sums each column of
    // three once and then three neighbouring columns: four additions a
    // colour in place of eight. `up`, `mid` and `down` hold the rows' r, g
    // and b, each readable one column past both ends.
    template <bool Noise, bool Sharpen>
    void neighbourhood(const Channels& up, const Channels& mid, const Channels& down, int x0, int n,
                       const RowOut& out) const {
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

    void neighbourhood(const Channels& up, const Channels& mid, const Channels& down, int x0, int n,
                       const RowOut& out) const {
        if (doNoise && doSharpen) neighbourhood<true, true>(up, mid, down, x0, n, out);
        else if (doNoise) neighbourhood<true, false>(up, mid, down, x0, n, out);
        else neighbourhood<false, true>(up, mid, down, x0, n, out);
    }

    // The input's colours of columns start ... start + n - 1 of row y: through
    // the window when a neighbourhood is read, else straight from the row.
    void input(const Texture2D& in, const RowWindow& w, int y, int start, int n, const RowOut& out) const {
        if (doNoise || doSharpen) {
            const RowWindow::Row up = w.row(-1), mid = w.row(0), down = w.row(1);
            std::memcpy(out.a, mid.a + start, static_cast<std::size_t>(n) * sizeof(float));
            neighbourhood({up.r, up.g, up.b}, {mid.r, mid.g, mid.b}, {down.r, down.g, down.b}, start, n, out);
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
                kernel.colour<false>(colours, m, y);
            }
            for (int i = m; i < n; ++i) colours.set(i, float4{});
            store(out, y, start, n, colours);
        }
    }
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
// The pass over 8-bit textures on AVX-512 processors. The same stages, but
// the 8-bit pixels are widened and narrowed sixteen at a time, the input's
// neighbourhood is held as three rows of r, g and b only, and the alpha
// byte is passed from the input to the output as it is (no stage changes
// alpha, and a byte widened to b / 255 narrows back to b).
#define QUORIN_WIDE_ROWS QUORIN_WIDE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The byte at bit `Shift` of each of 16 pixels, as a float b / 255.
template <int Shift>
QUORIN_WIDE_ROWS inline __m512 channelOf(__m512i pixels) {
    const __m512i bytes = Shift == 24 ? _mm512_srli_epi32(pixels, 24)
                                      : _mm512_and_si512(_mm512_srli_epi32(pixels, Shift), _mm512_set1_epi32(0xff));
    return _mm512_mul_ps(_mm512_cvtepi32_ps(bytes), _mm512_set1_ps(1.0f / 255.0f));
}

// Texture2D::unorm8 of 16 floats: NaN and below 0 to 0, above 1 to 255,
// else v * 255 + 0.5 truncated.
QUORIN_WIDE_ROWS inline __m512i unorm8(__m512 v) {
    v = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));  // max gives 0 for NaN
    return _mm512_cvttps_epi32(_mm512_fmadd_ps(v, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
}

// The r, g and b of n 8-bit pixels as floats.
template <bool BGRA>
QUORIN_WIDE_ROWS void widen8(const std::uint8_t* src, int n, float* r, float* g, float* b) {
    constexpr int R = BGRA ? 16 : 0, B = BGRA ? 0 : 16;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i pixels = _mm512_loadu_si512(src + 4 * i);
        _mm512_storeu_ps(r + i, channelOf<R>(pixels));
        _mm512_storeu_ps(g + i, channelOf<8>(pixels));
        _mm512_storeu_ps(b + i, channelOf<B>(pixels));
    }
    if (i < n) {
        const auto live = static_cast<__mmask16>((1u << (n - i)) - 1);
        const __m512i pixels = _mm512_maskz_loadu_epi32(live, src + 4 * i);
        _mm512_mask_storeu_ps(r + i, live, channelOf<R>(pixels));
        _mm512_mask_storeu_ps(g + i, live, channelOf<8>(pixels));
        _mm512_mask_storeu_ps(b + i, live, channelOf<B>(pixels));
    }
}

// 16 pixels (those of `live`) narrowed from r, g and b, each with the alpha
// byte of the input pixel at the same place.
template <bool BGRA>
QUORIN_WIDE_ROWS inline __m512i narrow16(const float* r, const float* g, const float* b, const std::uint8_t* alphaFrom,
                                         __mmask16 live) {
    constexpr int R = BGRA ? 16 : 0, B = BGRA ? 0 : 16;
    const __m512i alpha =
        _mm512_and_si512(_mm512_maskz_loadu_epi32(live, alphaFrom), _mm512_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm512_or_si512(_mm512_or_si512(alpha, _mm512_slli_epi32(unorm8(_mm512_maskz_loadu_ps(live, r)), R)),
                           _mm512_or_si512(_mm512_slli_epi32(unorm8(_mm512_maskz_loadu_ps(live, g)), 8),
                                           _mm512_slli_epi32(unorm8(_mm512_maskz_loadu_ps(live, b)), B)));
}

template <bool BGRA>
QUORIN_WIDE_ROWS void narrow8(const float* r, const float* g, const float* b, const std::uint8_t* alphaFrom, int n,
                              std::uint8_t* dst) {
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(dst + 4 * i, narrow16<BGRA>(r + i, g + i, b + i, alphaFrom + 4 * i, 0xffff));
    if (i < n) {
        const auto live = static_cast<__mmask16>((1u << (n - i)) - 1);
        _mm512_mask_storeu_epi32(dst + 4 * i, live, narrow16<BGRA>(r + i, g + i, b + i, alphaFrom + 4 * i, live));
    }
}

QUORIN_WIDE_ROWS void widen8(bool bgra, const std::uint8_t* src, int n, float* r, float* g, float* b) {
    if (bgra) widen8<true>(src, n, r, g, b);
    else widen8<false>(src, n, r, g, b);
}

// The input rows y - 1 ... y + 1 around the row being adjusted, as r, g and
// b floats with one column past each end (the edge pixel repeated); rows
// past the top and bottom repeat the first and last, as RowWindow holds
// them. Walking down a band widens each row once.
class ThreeRows {
public:
    explicit ThreeRows(const Texture2D& in)
        : in_(in),
          width_(in.width()),
          stride_(static_cast<std::size_t>(in.width()) + 2),
          bgra_(in.format() == gpu::PixelFormat::bgra32),
          storage_(threadScratch(stride_ * 9, 0)) {}

    QUORIN_WIDE_ROWS void centreOn(int y) {
        centre_ = y;
        for (int dy = -1; dy <= 1; ++dy) {
            const int source = clampRow(y + dy);
            const int slot = source % 3;
            if (slotRow_[slot] != source) widen(source, slot), slotRow_[slot] = source;
        }
    }

    // The row `dy` (-1 ... 1) rows from the centre: channel[x] for x in -1 ... width.
    Channels row(int dy) const {
        const float* base = storage_ + static_cast<std::size_t>(clampRow(centre_ + dy) % 3) * stride_ * 3 + 1;
        return {base, base + stride_, base + 2 * stride_};
    }

private:
    int clampRow(int y) const { return std::clamp(y, 0, in_.height() - 1); }

    QUORIN_WIDE_ROWS void widen(int y, int slot) {
        float* base = storage_ + static_cast<std::size_t>(slot) * stride_ * 3;
        widen8(bgra_, in_.row(y), width_, base + 1, base + stride_ + 1, base + 2 * stride_ + 1);
        for (float* channel : {base, base + stride_, base + 2 * stride_})
            channel[0] = channel[1], channel[width_ + 1] = channel[width_];
    }

    Texture2D in_;
    int width_;
    std::size_t stride_;
    bool bgra_;
    int centre_ = 0;
    int slotRow_[3] = {-1, -1, -1};
    float* storage_;
};

QUORIN_WIDE_ROWS QUORIN_KERNEL_FLATTEN void adjustRowsWide(const gpu::KernelArguments& arguments,
                                                          const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    const Adjust kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const int inX1 = std::clamp(in.width(), x0, x1);
    const bool inBGRA = in.format() == gpu::PixelFormat::bgra32, outBGRA = out.format() == gpu::PixelFormat::bgra32;
    const bool neighbours = kernel.doNoise || kernel.doSharpen;
    ThreeRows rows(in);
    alignas(64) float channels[3][Adjust::block];
    const RowOut colours{channels[0], channels[1], channels[2], nullptr};
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* dst = out.row(y);
        const int inputEnd = y < in.height() ? inX1 : x0;
        if (inputEnd > x0 && neighbours) rows.centreOn(y);
        for (int start = x0; start < inputEnd; start += Adjust::block) {
            const int n = std::min(Adjust::block, inputEnd - start);
            const std::uint8_t* src = in.row(y) + static_cast<std::size_t>(start) * 4;
            if (neighbours) kernel.neighbourhood(rows.row(-1), rows.row(0), rows.row(1), start, n, colours);
            else widen8(inBGRA, src, n, colours.r, colours.g, colours.b);
            kernel.colour<true>(colours, n, y);
            if (outBGRA) narrow8<true>(colours.r, colours.g, colours.b, src, n, dst + static_cast<std::size_t>(start) * 4);
            else narrow8<false>(colours.r, colours.g, colours.b, src, n, dst + static_cast<std::size_t>(start) * 4);
        }
        // Positions off the input are transparent black.
        const int blank = std::max(inputEnd, x0);
        std::memset(dst + static_cast<std::size_t>(blank) * 4, 0, static_cast<std::size_t>(x1 - blank) * 4);
    }
}
#pragma GCC diagnostic pop

const bool wideRows = pix::wideVectors();
#else
constexpr bool wideRows = false;
void adjustRowsWide(const gpu::KernelArguments&, const gpu::GridRegion&) {}
#endif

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
    const auto is8 = [](const Texture2D& t) {
        return t.format() == gpu::PixelFormat::bgra32 || t.format() == gpu::PixelFormat::rgba32;
    };
    if (wideRows && out.bound() && in.bound() && is8(out) && is8(in) && in.width() > 0 && in.height() > 0)
        adjustRowsWide(arguments, region);
    else
        adjustRows(arguments, region);
}

}  // namespace

void addEditorAdjustKernels(gpu::KernelRegistry& registry) {
    std::vector<gpu::BufferArgument> buffers;
    for (int i = 0; i <= 19; ++i) buffers.push_back({i, i == 18 ? arg::float4 : arg::float1});
    registry.add("adjustKernel", adjustKernel, onFrameAndLayer(std::move(buffers)));
}

}  // namespace shaders
