// Blurs along a line: the motion blur (the same line through every pixel)
// and the zoom blur (the line to a centre).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"
#include "shaders/strip_window.h"
#include "shaders/vector_intrinsics.h"

namespace shaders {

namespace {

// Nine taps along a line through the pixel, weighted towards the pixel.
inline constexpr float lineWeights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f, 0.15f, 0.12f, 0.09f, 0.05f};

// Bilinear reads in any format, through Texture2D.
struct AnyBilinear {
    const Texture2D& t;
    float4 operator()(float px, float py) const { return t.sampleAt(px, py); }
};

// Buffer 0: the length of the blur in pixels (taps spread over that many
// pixels either side, at most 64); buffer 1: its direction in degrees (0
// along the rows, 90 along the columns). The taps fall at the same
// fractions of a pixel around every pixel, so their bilinear weights are
// worked out once and the blur is a fixed set of weighted neighbours.
struct MotionBlur {
    // Only colour is computed: alpha is the input's.
    static constexpr auto channels = RowWindow::colour;
    static constexpr bool inputAlpha = true;
    static constexpr std::size_t maxTaps = 4 * std::size(lineWeights);  // a pixel's four for each of the line's
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    int reachX = 0, reachY = 0;
    explicit MotionBlur(const Pass& pass) {
        float length = pass.value<float>(0), angle = pass.value<float>(1) * 0.017453292f;
        if (!std::isfinite(length) || !std::isfinite(angle)) length = 0.0f, angle = 0.0f;
        length = clamp(length, -64.0f, 64.0f) / 4.0f;
        const float sx = std::cos(angle) * length, sy = std::sin(angle) * length;
        auto add = [&](int dx, int dy, float weight) {
            // In floats cos 90 degrees is not 0: a line along the columns (or
            // the rows) had a tap of about 1e-8 beside each of its taps. A tap
            // under a millionth moves no pixel by a 4000th of a level and
            // costs as much as a real one.
            if (!(weight >= 1e-6f)) return;
            for (auto& tap : taps)
                if (tap.dx == dx && tap.dy == dy) {
                    tap.weight += weight;
                    return;
                }
            taps.push_back({dx, dy, weight});
            reachX = std::max(reachX, std::abs(dx)), reachY = std::max(reachY, std::abs(dy));
        };
        for (int k = -4; k <= 4; ++k) {
            float px = sx * static_cast<float>(k), py = sy * static_cast<float>(k);
            float fx = std::floor(px), fy = std::floor(py);
            int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            float tx = px - fx, ty = py - fy, w = lineWeights[k + 4];
            add(ix, iy, w * (1.0f - tx) * (1.0f - ty));
            add(ix + 1, iy, w * tx * (1.0f - ty));
            add(ix, iy + 1, w * (1.0f - tx) * ty);
            add(ix + 1, iy + 1, w * tx * ty);
        }
    }
    std::pair<int, int> reach() const { return {reachX, reachY}; }
    // The taps' sums for a block of pixels stay in registers over all the
    // taps (adding into the output row tap by tap streamed it through the
    // cache once per tap). Each pixel adds its taps in the same order.
    static constexpr int vectorLanes = 16, blockVectors = 3, block = vectorLanes * blockVectors;
    using Lanes = float __attribute__((vector_size(4 * vectorLanes)));
    // Adds weight x the lanes at p (unaligned) to sum.
    static void addWeighted(Lanes& sum, float weight, const float* p) {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        sum += weight * v;
    }
    // `w` a RowWindow or a StripWindow.
    template <class Window>
    void operator()(const Window& w, int, int x0, int x1, const RowOut& out) const {
        const std::size_t count = taps.size();
        std::array<const float*, maxTaps> r, g, b;
        for (std::size_t t = 0; t < count; ++t) {
            const RowWindow::Row row = w.row(taps[t].dy);
            r[t] = row.r + taps[t].dx, g[t] = row.g + taps[t].dx, b[t] = row.b + taps[t].dx;
        }
        int x = x0;
        for (; x + block <= x1; x += block) {
            Lanes sr[blockVectors] = {}, sg[blockVectors] = {}, sb[blockVectors] = {};
            for (std::size_t t = 0; t < count; ++t) {
                const float weight = taps[t].weight;
                for (int v = 0; v < blockVectors; ++v) {
                    const int at = x + v * vectorLanes;
                    addWeighted(sr[v], weight, r[t] + at);
                    addWeighted(sg[v], weight, g[t] + at);
                    addWeighted(sb[v], weight, b[t] + at);
                }
            }
            const std::size_t i = static_cast<std::size_t>(x - x0);
            std::memcpy(out.r + i, sr, sizeof sr);
            std::memcpy(out.g + i, sg, sizeof sg);
            std::memcpy(out.b + i, sb, sizeof sb);
        }
        for (; x < x1; ++x) {
            float sr = 0.0f, sg = 0.0f, sb = 0.0f;
            for (std::size_t t = 0; t < count; ++t) {
                const float weight = taps[t].weight;
                sr += weight * r[t][x], sg += weight * g[t][x], sb += weight * b[t][x];
            }
            out.r[x - x0] = sr, out.g[x - x0] = sg, out.b[x - x0] = sb;
        }
    }
};

// The motion blur between 8-bit frames of one size, in strips of columns
// whose rows stay in the core's caches (a line along the columns reaches
// up to 64 rows either side); other frames take the neighbourhood kernel.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void motionBlurKernel(const gpu::KernelArguments& arguments,
                                                               const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!eightBitFramesOfOneSize(out, in)) {
        neighbourhoodKernel<MotionBlur>(arguments, region);
        return;
    }
    const MotionBlur blur(pass);
    const auto [reachX, reachY] = blur.reach();
    // Whole blocks: the columns after a strip's last one are summed one by one.
    stripRows(in, out, region, 5 * MotionBlur::block, reachX, reachY,
              [&](const StripWindow& window, int n, const RowOut& row) { blur(window, 0, 0, n, row); });
}

// Buffer 0: the blur's size; buffer 1: its centre as fractions of the
// width and height. Taps run along the line to the centre, over 4% of the
// distance to it per unit of size on either side: the picture streaks
// outward as if zoomed during the exposure, with the centre sharp.
struct ZoomBlur {
    Texture2D in;
    float size;
    float2 centre;
    explicit ZoomBlur(const Pass& pass) : in(pass.texture(1)) {
        size = pass.value<float>(0);
        float2 c = pass.value2(1, {0.5f, 0.5f});
        if (!std::isfinite(size) || !std::isfinite(c.x) || !std::isfinite(c.y)) size = 0.0f;
        size = clamp(size, -100.0f, 100.0f);
        centre = {c.x * static_cast<float>(in.width()), c.y * static_cast<float>(in.height())};
    }
    template <class Sample>
    float4 at(int x, int y, const Sample& sample) const {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        float sx = (centre.x - px) * 0.01f * size, sy = (centre.y - py) * 0.01f * size;
        float4 sum;
        for (int k = -4; k <= 4; ++k)
            sum = sum + sample(px + sx * static_cast<float>(k), py + sy * static_cast<float>(k)) * lineWeights[k + 4];
        return sum;
    }
    // For the 8-bit rows: tap k's two input rows (as offsets in 32-bit words
    // from the first row) and the second's share, for all pixels of row y.
    struct TapRows {
        int first, second;
        float down;
    };
    // The input's pixels as 32-bit words (rows are 4-byte aligned: 64-byte
    // aligned pixel buffers and textures), and a row's length in words.
    const std::uint32_t* words() const { return reinterpret_cast<const std::uint32_t*>(in.row(0)); }
    int wordStride() const { return in.height() > 1 ? static_cast<int>((in.row(1) - in.row(0)) / 4) : 0; }
    TapRows tapRows(int y, int k, int wordStride) const {
        const float py = static_cast<float>(y) + 0.5f, sy = (centre.y - py) * (0.01f * size);
        const float fy = clamp(py + sy * static_cast<float>(k) - 0.5f, 0.0f, static_cast<float>(in.height() - 1));
        const int ya = static_cast<int>(fy), yb = std::min(ya + 1, in.height() - 1);
        return {ya * wordStride, yb * wordStride, fy - static_cast<float>(ya)};
    }
};

// Grid positions past the input (right of x1, from row y1 down) read as
// transparent black.
void clearPastInput(const Texture2D& out, const gpu::GridRegion& region, int x1, int y1) {
    const int xEnd = std::min(region.x1, out.width()), yEnd = std::min(region.y1, out.height());
    for (int y = std::max(region.y0, 0); y < std::min(y1, yEnd); ++y)
        for (int x = x1; x < xEnd; ++x) out.store(x, y, {});
    for (int y = std::max(y1, region.y0); y < yEnd; ++y)
        for (int x = std::max(region.x0, 0); x < xEnd; ++x) out.store(x, y, {});
}

template <class Sample>
void zoomRows(const ZoomBlur& zoom, const Texture2D& out, const Sample& sample, const gpu::GridRegion& region) {
    const int x1 = std::min(region.x1, out.width()), y1 = std::min(region.y1, out.height());
    for (int y = std::max(region.y0, 0); y < y1; ++y)
        for (int x = std::max(region.x0, 0); x < x1; ++x) {
            if (!zoom.in.contains(x, y)) {
                out.store(x, y, {});
                continue;
            }
            out.store(x, y, {zoom.at(x, y, sample).rgb(), zoom.in.load(x, y).a});
        }
}

// The same over rows of a BGRA or RGBA input, a chunk of pixels at a time:
// each tap for the whole chunk in one loop of plain arithmetic and indexed
// reads, which the compiler turns into vector code with gathers.
template <bool BGRA>
QUORIN_KERNEL_LOOP void zoomRows8(const ZoomBlur& zoom, const Texture2D& out, const gpu::GridRegion& region) {
    constexpr int chunk = 64;
    const Texture2D& in = zoom.in;
    const std::uint32_t* pixels = zoom.words();
    const int wordStride = zoom.wordStride();
    const float maxX = static_cast<float>(in.width() - 1);
    const int lastX = in.width() - 1;
    const int x1 = std::min({region.x1, out.width(), in.width()}), y1 = std::min({region.y1, out.height(), in.height()});
    constexpr int R = BGRA ? 2 : 0, B = BGRA ? 0 : 2;
    const float scale = 0.01f * zoom.size;
    alignas(64) float sr[chunk], sg[chunk], sb[chunk];
    for (int y = std::max(region.y0, 0); y < y1; ++y) {
        for (int start = std::max(region.x0, 0); start < x1; start += chunk) {
            const int n = std::min(chunk, x1 - start);
            for (int i = 0; i < n; ++i) sr[i] = sg[i] = sb[i] = 0.0f;
            for (int k = -4; k <= 4; ++k) {
                const float kf = static_cast<float>(k), weight = lineWeights[k + 4];
                // A tap's row pair and vertical weight are the chunk's: worked out
                // before the loop, so that the loop's reads are gathers from two
                // fixed rows and the loop is vector code.
                // Whole pixels as 32-bit words (little-endian: byte j at bits 8j).
                const auto [row0, row1, ty] = zoom.tapRows(y, k, wordStride);
                for (int i = 0; i < n; ++i) {
                    const float px = static_cast<float>(start + i) + 0.5f;
                    const float fx = clamp(px + (zoom.centre.x - px) * scale * kf - 0.5f, 0.0f, maxX);
                    const int xa = static_cast<int>(fx);
                    const int xb = xa < lastX ? xa + 1 : lastX;  // a value, not std::min's reference: gathers need it
                    const float tx = fx - static_cast<float>(xa);
                    const std::uint32_t p00 = pixels[row0 + xa], p01 = pixels[row0 + xb];
                    const std::uint32_t p10 = pixels[row1 + xa], p11 = pixels[row1 + xb];
                    const float w00 = (1.0f - tx) * (1.0f - ty) * weight, w01 = tx * (1.0f - ty) * weight;
                    const float w10 = (1.0f - tx) * ty * weight, w11 = tx * ty * weight;
                    auto channel = [&](int shift) {
                        return w00 * static_cast<float>((p00 >> shift) & 255u) + w01 * static_cast<float>((p01 >> shift) & 255u) +
                               w10 * static_cast<float>((p10 >> shift) & 255u) + w11 * static_cast<float>((p11 >> shift) & 255u);
                    };
                    sr[i] += channel(8 * R);
                    sg[i] += channel(8);
                    sb[i] += channel(8 * B);
                }
            }
            const std::uint8_t* src = in.row(y) + 4 * start;
            std::uint8_t* dst = out.row(y) + 4 * start;
            for (int i = 0; i < n; ++i) {
                float4 c{sr[i] * (1.0f / 255.0f), sg[i] * (1.0f / 255.0f), sb[i] * (1.0f / 255.0f), src[4 * i + 3] * (1.0f / 255.0f)};
                if (out.format() == in.format()) Texture2D::encode8<BGRA>(dst + 4 * i, c);
                else out.store(start + i, y, c);
            }
        }
    }
    clearPastInput(out, region, x1, y1);
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
#define QUORIN_ZOOM_PERMUTES QUORIN_WIDE
#define QUORIN_ZOOM_INLINE QUORIN_WIDE_INLINE

// The byte at `Shift` of 16 pixels, as floats (one byte shuffle moves it
// to the bottom of its word and clears the rest).
template <int Shift>
QUORIN_ZOOM_INLINE __m512 zoomChannel(__m512i pixels) {
    constexpr char b = Shift / 8, z = -128;
    const __m512i pick = _mm512_set_epi8(z, z, z, 12 + b, z, z, z, 8 + b, z, z, z, 4 + b, z, z, z, b, z, z, z, 12 + b, z, z, z, 8 + b,
                                         z, z, z, 4 + b, z, z, z, b, z, z, z, 12 + b, z, z, z, 8 + b, z, z, z, 4 + b, z, z, z, b,
                                         z, z, z, 12 + b, z, z, z, 8 + b, z, z, z, 4 + b, z, z, z, b);
    return _mm512_cvtepi32_ps(_mm512_shuffle_epi8(pixels, pick));
}

// One channel of four pixels, bilinearly weighted: w00 p00 + w01 p01 +
// w10 p10 + w11 p11.
template <int Shift>
QUORIN_ZOOM_INLINE __m512 zoomMix(__m512 w00, __m512i p00, __m512 w01, __m512i p01, __m512 w10, __m512i p10, __m512 w11,
                                  __m512i p11) {
    __m512 sum = _mm512_mul_ps(w00, zoomChannel<Shift>(p00));
    sum = _mm512_fmadd_ps(w01, zoomChannel<Shift>(p01), sum);
    sum = _mm512_fmadd_ps(w10, zoomChannel<Shift>(p10), sum);
    return _mm512_fmadd_ps(w11, zoomChannel<Shift>(p11), sum);
}

// A channel's sum (0 ... 255) as Texture2D::unorm8 rounds it (NaN to 0),
// moved to the byte at `Shift`.
template <int Shift>
QUORIN_ZOOM_INLINE __m512i zoomByte(__m512 sum) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    __m512 v = _mm512_mul_ps(sum, _mm512_set1_ps(1.0f / 255.0f));
    v = _mm512_min_ps(_mm512_max_ps(v, zero), one);
    const __m512i q = _mm512_cvttps_epi32(_mm512_fmadd_ps(v, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
    return _mm512_slli_epi32(q, Shift);
}

// The zoom blur between 8-bit textures of one format on AVX-512 processors,
// 16 pixels at a time. Along a row the taps of one distance move by about a
// pixel a pixel, so the 16 pixels' reads of a tap lie within 32 neighbouring
// pixels of its two rows: those are loaded whole and the reads picked out of
// them by permutes (gathers where they lie further apart). The sums are
// zoomRows8's, the weights multiplied in another order (a rounding apart).
template <bool BGRA>
QUORIN_ZOOM_PERMUTES void zoomRows8Permuted(const ZoomBlur& zoom, const Texture2D& out, const gpu::GridRegion& region) {
    constexpr int lanes = 16;
    const Texture2D& in = zoom.in;
    const std::uint32_t* pixels = zoom.words();
    const int wordStride = zoom.wordStride();
    // The last place a span of 32 pixels can start within a row (none when the
    // row is narrower).
    const int lastSpan = in.width() - 2 * lanes;
    const int x1 = std::min({region.x1, out.width(), in.width()}), y1 = std::min({region.y1, out.height(), in.height()});
    constexpr int R = BGRA ? 16 : 0, B = BGRA ? 0 : 16;
    const float scale = 0.01f * zoom.size;
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f), maxX = _mm512_set1_ps(static_cast<float>(in.width() - 1));
    const __m512i lastX = _mm512_set1_epi32(in.width() - 1), span = _mm512_set1_epi32(2 * lanes);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 centreX = _mm512_set1_ps(zoom.centre.x), vscale = _mm512_set1_ps(scale);
    for (int y = std::max(region.y0, 0); y < y1; ++y) {
        ZoomBlur::TapRows rows[9];
        for (int k = -4; k <= 4; ++k) rows[k + 4] = zoom.tapRows(y, k, wordStride);
        const std::uint8_t* src = in.row(y);
        std::uint8_t* dst = out.row(y);
        for (int start = std::max(region.x0, 0); start < x1; start += lanes) {
            const int n = std::min(lanes, x1 - start);
            const __mmask16 active = static_cast<__mmask16>((1u << n) - 1u);
            const __m512 px = _mm512_add_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(start), lane)), _mm512_set1_ps(0.5f));
            const __m512 toCentre = _mm512_mul_ps(_mm512_sub_ps(centreX, px), vscale);
            __m512 sr = zero, sg = zero, sb = zero;
            for (int k = -4; k <= 4; ++k) {
                const float weight = lineWeights[k + 4], t = rows[k + 4].down;
                __m512 fx = _mm512_sub_ps(_mm512_fmadd_ps(toCentre, _mm512_set1_ps(static_cast<float>(k)), px), _mm512_set1_ps(0.5f));
                fx = _mm512_min_ps(_mm512_max_ps(fx, zero), maxX);
                const __m512i xa = _mm512_cvttps_epi32(fx);
                const __m512i xb = _mm512_min_epi32(_mm512_add_epi32(xa, _mm512_set1_epi32(1)), lastX);
                const __m512 tx = _mm512_sub_ps(fx, _mm512_cvtepi32_ps(xa));
                __m512i p00, p01, p10, p11;
                // Where the span starts: the first or the last pixel's read (they
                // move steadily along the row), a pixel less for rounding; the
                // check below makes sure.
                alignas(64) int reads[lanes];
                _mm512_store_si512(reads, xa);
                const int base = std::max(std::min(std::min(reads[0], reads[n - 1]) - 1, lastSpan), 0);
                const __m512i ia = _mm512_sub_epi32(xa, _mm512_set1_epi32(base)), ib = _mm512_sub_epi32(xb, _mm512_set1_epi32(base));
                if (lastSpan >= 0 && _mm512_mask_cmplt_epu32_mask(active, ia, span) == active &&
                    _mm512_mask_cmplt_epu32_mask(active, ib, span) == active) {
                    const std::uint32_t* a = pixels + rows[k + 4].first + base;
                    const std::uint32_t* b = pixels + rows[k + 4].second + base;
                    const __m512i a0 = _mm512_loadu_si512(a), a1 = _mm512_loadu_si512(a + lanes);
                    const __m512i b0 = _mm512_loadu_si512(b), b1 = _mm512_loadu_si512(b + lanes);
                    p00 = _mm512_permutex2var_epi32(a0, ia, a1), p01 = _mm512_permutex2var_epi32(a0, ib, a1);
                    p10 = _mm512_permutex2var_epi32(b0, ia, b1), p11 = _mm512_permutex2var_epi32(b0, ib, b1);
                } else {
                    const __m512i r0 = _mm512_set1_epi32(rows[k + 4].first), r1 = _mm512_set1_epi32(rows[k + 4].second);
                    const __m512i none = _mm512_setzero_si512();
                    p00 = _mm512_mask_i32gather_epi32(none, active, _mm512_add_epi32(r0, xa), pixels, 4);
                    p01 = _mm512_mask_i32gather_epi32(none, active, _mm512_add_epi32(r0, xb), pixels, 4);
                    p10 = _mm512_mask_i32gather_epi32(none, active, _mm512_add_epi32(r1, xa), pixels, 4);
                    p11 = _mm512_mask_i32gather_epi32(none, active, _mm512_add_epi32(r1, xb), pixels, 4);
                }
                const __m512 left = _mm512_sub_ps(one, tx), up = _mm512_set1_ps((1.0f - t) * weight), down = _mm512_set1_ps(t * weight);
                const __m512 w00 = _mm512_mul_ps(left, up), w01 = _mm512_mul_ps(tx, up);
                const __m512 w10 = _mm512_mul_ps(left, down), w11 = _mm512_mul_ps(tx, down);
                sr = _mm512_add_ps(sr, zoomMix<R>(w00, p00, w01, p01, w10, p10, w11, p11));
                sg = _mm512_add_ps(sg, zoomMix<8>(w00, p00, w01, p01, w10, p10, w11, p11));
                sb = _mm512_add_ps(sb, zoomMix<B>(w00, p00, w01, p01, w10, p10, w11, p11));
            }
            // Alpha is the input's.
            const __m512i alpha = _mm512_and_si512(_mm512_maskz_loadu_epi32(active, src + 4 * start), _mm512_set1_epi32(static_cast<int>(0xff000000u)));
            const __m512i pixel = _mm512_or_si512(_mm512_or_si512(zoomByte<R>(sr), zoomByte<8>(sg)), _mm512_or_si512(zoomByte<B>(sb), alpha));
            _mm512_mask_storeu_epi32(dst + 4 * start, active, pixel);
        }
    }
    clearPastInput(out, region, x1, y1);
}

const bool zoomPermutes = pix::wideVectors();
#else
const bool zoomPermutes = false;
template <bool BGRA>
void zoomRows8Permuted(const ZoomBlur&, const Texture2D&, const gpu::GridRegion&) {}
#endif

// The zoom blur's taps differ from pixel to pixel; the common 8-bit inputs
// take the direct reads.
void zoomBlurKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    if (!out.bound()) return;
    const ZoomBlur zoom(pass);
    const bool sameFormat = out.format() == zoom.in.format();
    switch (zoom.in.format()) {
    case gpu::PixelFormat::bgra32:
        if (zoomPermutes && sameFormat) zoomRows8Permuted<true>(zoom, out, region);
        else zoomRows8<true>(zoom, out, region);
        break;
    case gpu::PixelFormat::rgba32:
        if (zoomPermutes && sameFormat) zoomRows8Permuted<false>(zoom, out, region);
        else zoomRows8<false>(zoom, out, region);
        break;
    default: zoomRows(zoom, out, AnyBilinear{zoom.in}, region); break;
    }
}

}  // namespace

void addDirectionalBlurKernels(gpu::KernelRegistry& registry) {
    registry.add("motionBlurKernel", motionBlurKernel, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("zoomBlurKernel", zoomBlurKernel, onFrame({{0, arg::float1}, {1, arg::float2}}));
}

}  // namespace shaders
