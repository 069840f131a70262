// Edge-preserving smoothing and the skin smoothing's last step, which
// mixes the smoothed frame back into the original by its edges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/bilateral_lanes.h"
#include "shaders/bilateral_lines.h"
#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"
#include "shaders/strip_window.h"
#include "platform/pix/wide_vectors.h"

namespace shaders {

namespace {

// Pixels computed together: their sums stay in the first-level cache while
// every tap is added in.
constexpr int bilateralChunk = 64;

using bilateral::cutAtZero;
using bilateral::Lanes;
using bilateral::lanes;
using bilateral::loadLanes;
using bilateral::storeLanes;
using bilateral::tapLanes;
using bilateral::tapWeights;
using bilateral::zero;

#if defined(QUORIN_HAS_WIDE_VECTORS)
#define QUORIN_BILATERAL_WIDE QUORIN_WIDE
const bool wideBilateral = pix::wideVectors();
#endif

// Adds a tap's colours, by their weights, into the sums.
inline void addWeighted(int n, const float* __restrict weight, const float* __restrict r, const float* __restrict g,
                        const float* __restrict b, float* __restrict sr, float* __restrict sg, float* __restrict sb,
                        float* __restrict total) {
    for (int i = 0; i < n; ++i) {
        sr[i] += weight[i] * r[i], sg[i] += weight[i] * g[i], sb[i] += weight[i] * b[i];
        total[i] += weight[i];
    }
}

// Buffer 0: colour sensitivity (a neighbour whose colour differs by 1 / it
// or more, as RGB distance, is left out); buffer 1: the spread of the
// spatial weights, as the standard deviation in taps (0: no smoothing);
// buffer 2: taps on each side of the pixel (0 to 16); buffer 3: the step
// between taps in pixels (x, y). A step of 0 along one axis makes a single
// row or column of taps, so a horizontal pass and a vertical pass make a
// separable smoothing; steps along both axes make a square of taps. Without
// buffer 3 the step is one pixel both ways.
//
// Each tap weighs its spatial weight times (1 - (sensitivity x colour
// distance)^2), cut at 0: smooth areas are averaged, edges keep. Taps are
// summed row of taps by row of taps, left to right; a pixel keeps its alpha.
struct Bilateral {
    static constexpr auto channels = RowWindow::colour;
    static constexpr bool inputAlpha = true;
    static constexpr int maxSide = 16;

    float sensitivity2;
    int side = 0, stepX = 0, stepY = 0, sideX = 0, sideY = 0;
    // The spatial weight of tap (i, j) at [j + sideY][i + sideX]; a tap and
    // its mirror image have the same weight.
    std::vector<float> spatial;
    // The taps in summing order: row (index into the rows of taps), column
    // step, spatial weight, and for a tap on the centre row the mirrored
    // weights it reads (-1 for the centre tap and off the centre row).
    struct Tap {
        int row, dx;
        float spatial;
        int mirrored;
    };
    std::vector<Tap> taps;

    explicit Bilateral(const Pass& pass) {
        float sensitivity = pass.value<float>(0, 8.0f);
        sensitivity2 = std::isfinite(sensitivity) ? sensitivity * sensitivity : 0.0f;
        float spread = pass.value<float>(1, 4.0f);
        side = roundedWithin(pass.value<float>(2, 4.0f), 0, maxSide);
        float2 step = pass.value2(3, {1.0f, 1.0f});
        stepX = roundedWithin(std::fabs(step.x), 0, 32), stepY = roundedWithin(std::fabs(step.y), 0, 32);
        if (!(spread > 0.0f)) side = 0;
        sideX = stepX > 0 ? side : 0, sideY = stepY > 0 ? side : 0;
        float inverse = spread > 0.0f ? 1.0f / (2.0f * spread * spread) : 0.0f;
        for (int j = -sideY; j <= sideY; ++j)
            for (int i = -sideX; i <= sideX; ++i) spatial.push_back(std::exp(-static_cast<float>(i * i + j * j) * inverse));
        for (int j = -sideY; j <= sideY; ++j)
            for (int i = -sideX; i <= sideX; ++i)
                taps.push_back({j + sideY, i * stepX, spatialWeight(i, j), j == 0 && i != 0 ? std::abs(i) - 1 : -1});
    }
    std::pair<int, int> reach() const { return {sideX * stepX, sideY * stepY}; }
    float spatialWeight(int i, int j) const { return spatial[static_cast<std::size_t>((j + sideY) * (2 * sideX + 1) + i + sideX)]; }

    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        RowWindow::Row rows[2 * maxSide + 1];
        for (int j = -sideY; j <= sideY; ++j) rows[j + sideY] = w.row(j * stepY);
        smoothRow(rows, x0, x1, out);
    }

    // Columns x0 ... x1 - 1 of one output row from its rows of taps (rows[j]
    // the row j * stepY from the centre, j from -sideY).
    void smoothRow(const RowWindow::Row* rows, int x0, int x1, const RowOut& out) const {
#ifdef QUORIN_BILATERAL_WIDE
        if (wideBilateral) {
            sumRowWide(rows, x0, x1, out);
            return;
        }
#endif
        sumRow<false>(rows, x0, x1, out);
    }

#ifdef QUORIN_BILATERAL_WIDE
    QUORIN_BILATERAL_WIDE void sumRowWide(const RowWindow::Row* rows, int x0, int x1, const RowOut& out) const {
        sumRow<true>(rows, x0, x1, out);
    }
#endif

    // Weights of the centre row's taps to the right, i steps away, for a
    // chunk's pixels and the sideX * stepX pixels before them: the taps to
    // the left read them from there.
    static constexpr int mirroredWidth = bilateralChunk + maxSide * 32;

    // One output row. `Wide` (AVX-512 processors only) takes 32 pixels
    // through the taps at a time, so that two chains of sums hide each
    // other's latency, with each tap's colours loaded once into registers.
    template <bool Wide>
    [[gnu::always_inline]] inline void sumRow(const RowWindow::Row* rows, int x0, int x1, const RowOut& out) const {
        const RowWindow::Row& centre = rows[sideY];
        const float k = sensitivity2;
        alignas(64) float mirrored[maxSide][mirroredWidth];
        alignas(64) float sums[4][bilateralChunk];
        const int before = sideX * stepX;
        for (int start = x0; start < x1; start += bilateralChunk) {
            const int n = std::min(bilateralChunk, x1 - start);
            for (int i = 1; i <= sideX; ++i) {
                const int from = start - before, d = i * stepX;
                tapWeights(n + before, spatialWeight(i, 0), k, centre.r + from + d, centre.g + from + d,
                           centre.b + from + d, centre.r + from, centre.g + from, centre.b + from, mirrored[i - 1]);
            }
            int vectors = 0;
            if constexpr (Wide)
                for (; vectors + 2 * lanes <= n; vectors += 2 * lanes)
                    sumVectors<2, Wide>(rows, start + vectors, mirrored, before + vectors, sums, vectors);
            for (; vectors + lanes <= n; vectors += lanes)
                sumVectors<1, Wide>(rows, start + vectors, mirrored, before + vectors, sums, vectors);
            // The rest one tap at a time.
            const int rest = n - vectors;
            if (rest > 0) sumRest(rows, start + vectors, rest, mirrored, before + vectors, sums, vectors);
            // The centre tap always counts fully, so the total is never 0.
            const int o = start - x0;
            for (int i = 0; i < n; ++i) {
                float inverse = 1.0f / sums[3][i];
                out.r[o + i] = sums[0][i] * inverse, out.g[o + i] = sums[1][i] * inverse;
                out.b[o + i] = sums[2][i] * inverse;
            }
        }
    }

    // The `count` pixels from column `at` one tap at a time, as sumVectors
    // sums them.
    void sumRest(const RowWindow::Row* rows, int at, int count, const float (*mirrored)[mirroredWidth], int from,
                 float (*sums)[bilateralChunk], int into) const {
        const RowWindow::Row& centre = rows[sideY];
        alignas(64) float weight[lanes];
        float *sr = sums[0] + into, *sg = sums[1] + into, *sb = sums[2] + into, *total = sums[3] + into;
        std::fill(sr, sr + count, 0.0f), std::fill(sg, sg + count, 0.0f), std::fill(sb, sb + count, 0.0f);
        std::fill(total, total + count, 0.0f);
        for (const Tap& tap : taps) {
            const RowWindow::Row& row = rows[tap.row];
            const int t = at + tap.dx;
            if (tap.mirrored >= 0) {
                addWeighted(count, mirrored[tap.mirrored] + from + (tap.dx < 0 ? tap.dx : 0), row.r + t, row.g + t,
                            row.b + t, sr, sg, sb, total);
            } else {
                tapWeights(count, tap.spatial, sensitivity2, row.r + t, row.g + t, row.b + t, centre.r + at,
                           centre.g + at, centre.b + at, weight);
                addWeighted(count, weight, row.r + t, row.g + t, row.b + t, sr, sg, sb, total);
            }
        }
    }

    // V x 16 pixels from column `at` through every tap, in the taps' order,
    // their sums held in registers and stored at `into` in `sums`. The
    // centre row's weights other than the centre tap's are read from
    // `mirrored` at `from`.
    template <int V, bool Wide>
    [[gnu::always_inline]] inline void sumVectors(const RowWindow::Row* rows, int at, const float (*mirrored)[mirroredWidth],
                                                  int from, float (*sums)[bilateralChunk], int into) const {
        const RowWindow::Row& centre = rows[sideY];
        const float k = sensitivity2;
        Lanes cr[V], cg[V], cb[V], sr[V], sg[V], sb[V], total[V];
        for (int u = 0; u < V; ++u) {
            const int c = at + u * lanes;
            cr[u] = loadLanes(centre.r + c), cg[u] = loadLanes(centre.g + c), cb[u] = loadLanes(centre.b + c);
            sr[u] = sg[u] = sb[u] = total[u] = zero;
        }
        // A tap's colours, weighed and added into the sums.
        auto add = [&](int u, Lanes weight, Lanes tr, Lanes tg, Lanes tb) {
            sr[u] += weight * tr, sg[u] += weight * tg, sb[u] += weight * tb;
            total[u] += weight;
        };
        const int across = 2 * sideX + 1;
        for (int j = 0; j <= 2 * sideY; ++j) {
            const float* spatialRow = spatial.data() + j * across;
            const int first = at - sideX * stepX;
            const float *r = rows[j].r + first, *g = rows[j].g + first, *b = rows[j].b + first;
            if (j != sideY) {
                for (int i = 0; i < across; ++i, r += stepX, g += stepX, b += stepX) {
                    const float s = spatialRow[i];
                    for (int u = 0; u < V; ++u) {
                        const Lanes tr = tapLanes<Wide>(r + u * lanes), tg = tapLanes<Wide>(g + u * lanes),
                                    tb = tapLanes<Wide>(b + u * lanes);
                        const Lanes dr = tr - cr[u], dg = tg - cg[u], db = tb - cb[u];
                        add(u, s * cutAtZero<Wide>(1.0f - k * (dr * dr + dg * dg + db * db)), tr, tg, tb);
                    }
                }
                continue;
            }
            // The centre row: the weights of the taps either side are read
            // from `mirrored`. The centre tap's colour distance is 0: its
            // weight is its spatial weight, as the sum would give it.
            for (int i = -sideX; i <= sideX; ++i, r += stepX, g += stepX, b += stepX) {
                const float* weights = i != 0 ? mirrored[std::abs(i) - 1] + from + std::min(i * stepX, 0) : nullptr;
                const float s = spatialRow[i + sideX];
                for (int u = 0; u < V; ++u) {
                    const Lanes tr = tapLanes<Wide>(r + u * lanes), tg = tapLanes<Wide>(g + u * lanes),
                                tb = tapLanes<Wide>(b + u * lanes);
                    Lanes weight;
                    if (i != 0) {
                        weight = loadLanes(weights + u * lanes);
                    } else if (std::isfinite(k)) {
                        weight = zero + s;
                    } else {
                        const Lanes dr = tr - cr[u], dg = tg - cg[u], db = tb - cb[u];
                        weight = s * cutAtZero<Wide>(1.0f - k * (dr * dr + dg * dg + db * db));
                    }
                    add(u, weight, tr, tg, tb);
                }
            }
        }
        for (int u = 0; u < V; ++u) {
            const int o = into + u * lanes;
            storeLanes(sums[0] + o, sr[u]), storeLanes(sums[1] + o, sg[u]), storeLanes(sums[2] + o, sb[u]);
            storeLanes(sums[3] + o, total[u]);
        }
    }
};

// Smoothing between 8-bit frames of one size with rows of taps above and
// below, strip by strip of columns: the rows of taps a strip reads stay in
// the second-level cache (widened rows of the whole width, 33 of them for
// the filter's own 4-pixel steps, take 2 to 2.5 MB a thread at 4K).
constexpr int columnStrip = 256;

QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void bilateralKernel(const gpu::KernelArguments& arguments,
                                                              const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    const Bilateral kernel(pass);
    // The skin smoothing's passes: four taps either side along one axis.
    if (kernel.side == bilateral::lineSide && (kernel.sideX == 0) != (kernel.sideY == 0) &&
        std::isfinite(kernel.sensitivity2) && eightBitFramesOfOneSize(out, in)) {
        const bool alongRows = kernel.sideX > 0;
        bilateral::LineTaps taps{kernel.sensitivity2, {}, alongRows ? kernel.stepX : kernel.stepY, alongRows};
        for (int d = 0; d <= bilateral::lineSide; ++d)
            taps.spatial[d] = alongRows ? kernel.spatialWeight(d, 0) : kernel.spatialWeight(0, d);
        bilateral::smoothLines(in, out, region, taps);
        return;
    }
    // A single row of taps, or other formats and sizes: the rows of the
    // whole width, as every neighbourhood kernel reads them.
    if (!(kernel.sideY > 0 && eightBitFramesOfOneSize(out, in))) {
        neighbourhoodKernel<Bilateral>(arguments, region);
        return;
    }
    stripRows(in, out, region, columnStrip, kernel.sideX * kernel.stepX, kernel.sideY * kernel.stepY,
              [&](const StripWindow& window, int n, const RowOut& row) {
                  RowWindow::Row rows[2 * Bilateral::maxSide + 1];
                  for (int j = -kernel.sideY; j <= kernel.sideY; ++j) rows[j + kernel.sideY] = window.row(j * kernel.stepY);
                  kernel.smoothRow(rows, 0, n, row);
              });
}

// Skin smoothing's last step. Texture 1: the smoothed frame; texture 2: its
// edges (grey); texture 3: the original frame; buffer 0: the strength. The
// smoothed frame replaces the original where there are no edges (skin),
// the original keeps where edges are strong (eyes, hair, outlines); the
// strength scales how far (0 the original, negative sharpens instead).
struct BeautyCombination {
    Texture2D original;
    float strength;
    explicit BeautyCombination(const Pass& pass) : original(pass.texture(3)), strength(pass.value<float>(0, 1.0f)) {}
    float weight(float edge) const { return strength * (1.0f - smoothstep(0.15f, 0.5f, edge)); }
    float4 operator()(float4 smoothed, float4 edges, int x, int y) const {
        float4 source = original.contains(x, y) ? original.load(x, y) : smoothed;
        return {mix(source.rgb(), smoothed.rgb(), weight(edges.r)), source.a};
    }
};

// The combination's rows where all four textures are 8-bit frames of one
// size and the three inputs share a byte order: each pixel's channels taken
// from its 32-bit word, mixed and packed in one vector loop, the alpha byte
// passed from the original as it is (widening and narrowing give it back
// unchanged); the edges' red alone is read.
template <bool InBGRA, bool OutBGRA>
QUORIN_KERNEL_LOOP void beautyRows8(const BeautyCombination& kernel, const Texture2D& out, const Texture2D& smoothed,
                                    const Texture2D& edges, int x0, int x1, int y0, int y1) {
    constexpr int R = byteShift(InBGRA ? 2 : 0), G = byteShift(1), B = byteShift(InBGRA ? 0 : 2);
    constexpr int outR = byteShift(OutBGRA ? 2 : 0), outB = byteShift(OutBGRA ? 0 : 2), A = byteShift(3);
    auto channel = [](std::uint32_t pixel, int shift) {
        return static_cast<float>(static_cast<int>(pixel >> shift & 0xff)) * (1.0f / 255.0f);
    };
    auto byte = [](float v, int shift) { return std::uint32_t{Texture2D::unorm8(v)} << shift; };
    const auto offset = 4 * static_cast<std::size_t>(x0);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t *__restrict s = smoothed.row(y) + offset, *__restrict e = edges.row(y) + offset,
                                       *__restrict o = kernel.original.row(y) + offset;
        std::uint8_t* __restrict dst = out.row(y) + offset;
#pragma GCC ivdep
        for (int i = 0; i < x1 - x0; ++i) {
            std::uint32_t sp, ep, op;
            std::memcpy(&sp, s + 4 * static_cast<std::size_t>(i), 4), std::memcpy(&ep, e + 4 * static_cast<std::size_t>(i), 4);
            std::memcpy(&op, o + 4 * static_cast<std::size_t>(i), 4);
            const float w = kernel.weight(channel(ep, R));
            const std::uint32_t pixel = byte(mix(channel(op, R), channel(sp, R), w), outR) |
                                        byte(mix(channel(op, G), channel(sp, G), w), G) |
                                        byte(mix(channel(op, B), channel(sp, B), w), outB) | (op & std::uint32_t{0xff} << A);
            std::memcpy(dst + 4 * static_cast<std::size_t>(i), &pixel, 4);
        }
    }
}

void beautyCombinationKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), smoothed = pass.texture(1), edges = pass.texture(2);
    const BeautyCombination kernel(pass);
    auto sameFrame = [&](const Texture2D& t) {
        return t.bound() && isEightBit(t) && t.width() == out.width() && t.height() == out.height();
    };
    if (!(sameFrame(out) && sameFrame(smoothed) && sameFrame(edges) && sameFrame(kernel.original) &&
          edges.format() == smoothed.format() && kernel.original.format() == smoothed.format())) {
        pairKernel<BeautyCombination>(arguments, region);
        return;
    }
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const bool inBGRA = smoothed.format() == gpu::PixelFormat::bgra32, outBGRA = out.format() == gpu::PixelFormat::bgra32;
    if (inBGRA && outBGRA) beautyRows8<true, true>(kernel, out, smoothed, edges, x0, x1, y0, y1);
    else if (inBGRA) beautyRows8<true, false>(kernel, out, smoothed, edges, x0, x1, y0, y1);
    else if (outBGRA) beautyRows8<false, true>(kernel, out, smoothed, edges, x0, x1, y0, y1);
    else beautyRows8<false, false>(kernel, out, smoothed, edges, x0, x1, y0, y1);
}

}  // namespace

void addBilateralKernels(gpu::KernelRegistry& registry) {
    registry.add("bilateralBlurKernel", bilateralKernel, onFrame({{0, arg::float1}, {1, arg::float1}, {2, arg::float1}, {3, arg::float2}}));
    registry.add("beautyCombinationKernel", beautyCombinationKernel, reads({0, 1, 2, 3}, {{0, arg::float1}}));
}

}  // namespace shaders
