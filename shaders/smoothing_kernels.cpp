// Smoothing kernels: rank filters (dilation, erosion, Kuwahara) and the
// tilt-shift blur (bilateral and skin smoothing: bilateral_kernels.cpp;
// motion and zoom blurs: directional_blur_kernels.cpp).
#include <cmath>
#include <cstdint>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"

namespace shaders {

namespace {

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
    registry.add("rgbaDilationKernel", neighbourhoodKernel<Rank<true>>, onFrame({{0, arg::float1}}));
    registry.add("erosionKernel", neighbourhoodKernel<Rank<false>>, onFrame({{0, arg::float1}}));
    registry.add("kuwaharaKernel", neighbourhoodKernel<Kuwahara>, onFrame({{0, arg::int64}}));
    registry.add("tiltShiftKernel", pixelKernel<TiltShift>, onFrame({{0, arg::float1}}));
}

}  // namespace shaders
