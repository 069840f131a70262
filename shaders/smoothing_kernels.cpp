// Smoothing kernels: edge-preserving smoothing and the skin-smoothing
// combination, rank filters (dilation, erosion, Kuwahara), and the
// tilt-shift blur (the motion and zoom blurs: directional_blur_kernels.cpp).
#include <cmath>
#include <cstdint>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"

namespace shaders {

namespace {

// A float parameter as a whole number within [lo, hi]; NaN gives lo.
int roundedWithin(float v, int lo, int hi) {
    if (!(v >= static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(std::lround(v));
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
// distance)^2), cut at 0: smooth areas are averaged, edges keep.
struct Bilateral {
    struct Tap {
        int dx, dy;
        float weight;
    };
    float sensitivity2;
    std::vector<Tap> taps;
    int reachX = 0, reachY = 0;

    explicit Bilateral(const Pass& pass) {
        float sensitivity = pass.value<float>(0, 8.0f);
        sensitivity2 = std::isfinite(sensitivity) ? sensitivity * sensitivity : 0.0f;
        float spread = pass.value<float>(1, 4.0f);
        int side = roundedWithin(pass.value<float>(2, 4.0f), 0, 16);
        float2 step = pass.value2(3, {1.0f, 1.0f});
        int stepX = roundedWithin(std::fabs(step.x), 0, 32), stepY = roundedWithin(std::fabs(step.y), 0, 32);
        if (!(spread > 0.0f)) side = 0;
        int sideX = stepX > 0 ? side : 0, sideY = stepY > 0 ? side : 0;
        reachX = sideX * stepX, reachY = sideY * stepY;
        float inverse = spread > 0.0f ? 1.0f / (2.0f * spread * spread) : 0.0f;
        for (int j = -sideY; j <= sideY; ++j)
            for (int i = -sideX; i <= sideX; ++i)
                taps.push_back({i * stepX, j * stepY, std::exp(-static_cast<float>(i * i + j * j) * inverse)});
    }
    std::pair<int, int> reach() const { return {reachX, reachY}; }
    // One tap's contribution to the sums of a row. Separate pointers, so the
    // loop is vector code.
    static void accumulate(int n, float spatial, float k, const float* __restrict r, const float* __restrict g,
                           const float* __restrict b, const float* __restrict cr, const float* __restrict cg,
                           const float* __restrict cb, float* __restrict sr, float* __restrict sg,
                           float* __restrict sb, float* __restrict total) {
        for (int i = 0; i < n; ++i) {
            float dr = r[i] - cr[i], dg = g[i] - cg[i], db = b[i] - cb[i];
            float weight = spatial * std::max(0.0f, 1.0f - k * (dr * dr + dg * dg + db * db));
            sr[i] += weight * r[i], sg[i] += weight * g[i], sb[i] += weight * b[i];
            total[i] += weight;
        }
    }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const RowWindow::Row centre = w.row(0);
        const int n = x1 - x0;
        std::vector<float> sums(4 * static_cast<std::size_t>(n), 0.0f);
        float *sr = sums.data(), *sg = sr + n, *sb = sg + n, *total = sb + n;
        for (const Tap& tap : taps) {
            const RowWindow::Row row = w.row(tap.dy);
            accumulate(n, tap.weight, sensitivity2, row.r + tap.dx + x0, row.g + tap.dx + x0, row.b + tap.dx + x0,
                       centre.r + x0, centre.g + x0, centre.b + x0, sr, sg, sb, total);
        }
        // The centre tap always counts fully, so the total is never 0.
        for (int i = 0; i < n; ++i) {
            float inverse = 1.0f / total[i];
            out.set(i, {sr[i] * inverse, sg[i] * inverse, sb[i] * inverse, centre.a[x0 + i]});
        }
    }
};

// Skin smoothing's last step. Texture 1: the smoothed frame; texture 2: its
// edges (grey); texture 3: the original frame; buffer 0: the strength. The
// smoothed frame replaces the original where there are no edges (skin),
// the original keeps where edges are strong (eyes, hair, outlines); the
// strength scales how far (0 the original, negative sharpens instead).
struct BeautyCombination {
    Texture2D original;
    float strength;
    explicit BeautyCombination(const Pass& pass) : original(pass.texture(3)), strength(pass.value<float>(0, 1.0f)) {}
    float4 operator()(float4 smoothed, float4 edges, int x, int y) const {
        float4 source = original.contains(x, y) ? original.load(x, y) : smoothed;
        float weight = strength * (1.0f - smoothstep(0.15f, 0.5f, edges.r));
        return {mix(source.rgb(), smoothed.rgb(), weight), source.a};
    }
};

// Buffer 0 (a float): the radius in pixels (rounded, 0 to 16). Rank
// filters over the square of that radius, channel by channel.
template <bool Maximum>
struct Rank {
    int radius;
    explicit Rank(const Pass& pass) : radius(roundedWithin(pass.value<float>(0, 1.0f), 0, 16)) {}
    std::pair<int, int> reach() const { return {radius, radius}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const int n = x1 - x0;
        const RowWindow::Row centre = w.row(0);
        for (int i = 0; i < n; ++i) out.set(i, centre.at(x0 + i));
        for (int dy = -radius; dy <= radius; ++dy) {
            const RowWindow::Row row = w.row(dy);
            for (int dx = -radius; dx <= radius; ++dx) {
                const float *r = row.r + x0 + dx, *g = row.g + x0 + dx, *b = row.b + x0 + dx, *a = row.a + x0 + dx;
                for (int i = 0; i < n; ++i) {
                    if constexpr (Maximum) {
                        out.r[i] = std::max(out.r[i], r[i]), out.g[i] = std::max(out.g[i], g[i]);
                        out.b[i] = std::max(out.b[i], b[i]), out.a[i] = std::max(out.a[i], a[i]);
                    } else {
                        out.r[i] = std::min(out.r[i], r[i]), out.g[i] = std::min(out.g[i], g[i]);
                        out.b[i] = std::min(out.b[i], b[i]), out.a[i] = std::min(out.a[i], a[i]);
                    }
                }
            }
        }
    }
};

// Buffer 0: the radius in pixels as an 8-byte integer (0 to 16). The
// Kuwahara filter: of the four squares of radius + 1 pixels that meet at
// the pixel, the one whose colours vary least gives its mean. Paints flat
// areas while keeping edges sharp.
struct Kuwahara {
    int radius;
    explicit Kuwahara(const Pass& pass) {
        std::int64_t r = pass.value<std::int64_t>(0, 3);
        radius = static_cast<int>(std::clamp<std::int64_t>(r, 0, 16));
    }
    std::pair<int, int> reach() const { return {radius, radius}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float count = static_cast<float>((radius + 1) * (radius + 1));
        for (int x = x0; x < x1; ++x) {
            float best = INFINITY;
            float3 mean;
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                int sx = quadrant & 1 ? 1 : -1, sy = quadrant & 2 ? 1 : -1;
                float3 sum, squares;
                for (int j = 0; j <= radius; ++j) {
                    const RowWindow::Row row = w.row(j * sy);
                    for (int i = 0; i <= radius; ++i) {
                        int at = x + i * sx;
                        float3 c{row.r[at], row.g[at], row.b[at]};
                        sum = sum + c, squares = squares + c * c;
                    }
                }
                float3 m = sum / count;
                float3 variance = squares / count - m * m;
                float v = variance.r + variance.g + variance.b;
                if (v < best) best = v, mean = m;
            }
            out.set(x - x0, {mean, w.row(0).a[x]});
        }
    }
};

// Buffer 0: the strength of the blur away from the focus (0 sharp): the
// blur radius reaches 8 pixels per unit of strength at the top and bottom
// edges. A band across the middle of the picture (from 40% to 60% of its
// height) stays sharp, and the blur grows over a fifth of the height on
// either side, as a miniature photographed with a tilted lens.
struct TiltShift {
    static constexpr int grid = 2;  // taps on each side, per axis
    Texture2D in;
    float radius, height;
    explicit TiltShift(const Pass& pass) : in(pass.texture(1)) {
        float strength = pass.value<float>(0, 1.0f);
        radius = std::isfinite(strength) ? clamp(strength * 8.0f, 0.0f, 64.0f) : 0.0f;
        height = static_cast<float>(std::max(in.height(), 1));
    }
    float4 operator()(int x, int y) const {
        float4 sharp = in.read(x, y);
        float v = (static_cast<float>(y) + 0.5f) / height;
        float away = (1.0f - smoothstep(0.2f, 0.4f, v)) + smoothstep(0.6f, 0.8f, v);
        float r = radius * away;
        if (r < 0.5f) return sharp;
        // A 5 x 5 binomial grid of taps spread over the radius.
        static constexpr float weights[2 * grid + 1] = {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16};
        float spacing = r / grid;
        float4 sum;
        for (int j = -grid; j <= grid; ++j)
            for (int i = -grid; i <= grid; ++i)
                sum = sum + in.sampleAt(static_cast<float>(x) + 0.5f + static_cast<float>(i) * spacing,
                                        static_cast<float>(y) + 0.5f + static_cast<float>(j) * spacing) *
                                (weights[i + grid] * weights[j + grid]);
        return {sum.rgb(), sharp.a};
    }
};

}  // namespace

void addSmoothingKernels(gpu::KernelRegistry& registry) {
    registry.add("bilateralBlurKernel", neighbourhoodKernel<Bilateral>, onFrame({{0, arg::float1}, {1, arg::float1}, {2, arg::float1}, {3, arg::float2}}));
    registry.add("beautyCombinationKernel", pairKernel<BeautyCombination>, reads({0, 1, 2, 3}, {{0, arg::float1}}));
    registry.add("rgbaDilationKernel", neighbourhoodKernel<Rank<true>>, onFrame({{0, arg::float1}}));
    registry.add("erosionKernel", neighbourhoodKernel<Rank<false>>, onFrame({{0, arg::float1}}));
    registry.add("kuwaharaKernel", neighbourhoodKernel<Kuwahara>, onFrame({{0, arg::int64}}));
    registry.add("tiltShiftKernel", pixelKernel<TiltShift>, onFrame({{0, arg::float1}}));
}

}  // namespace shaders
