// Edge kernels: each output pixel from the 3 x 3 (or 5 x 5) neighbourhood
// of its input pixel, edges clamped. Gradients are the Sobel operator on
// the luminance, where a step from black to white measures 4.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"

namespace shaders {

namespace {

// One row run of grey from the Sobel magnitude of the luminance, shaded by
// `shade`, with the centre row's alpha. The pointers start at the run's
// first column and never overlap (ivdep says so where, once inlined, the
// compiler cannot tell), so the loop is vector code.
template <class Shade>
void greyEdgeRow(int n, const float* __restrict up, const float* __restrict mid, const float* __restrict down,
                 const float* __restrict alpha, Shade shade, float* __restrict r, float* __restrict g,
                 float* __restrict b, float* __restrict a) {
#pragma GCC ivdep
    for (int i = 0; i < n; ++i) {
        float v = shade(sobelMagnitude(up, mid, down, i));
        r[i] = v, g[i] = v, b[i] = v, a[i] = alpha[i];
    }
}

template <class Shade>
void greyEdges(const RowWindow& w, int x0, int x1, const RowOut& out, Shade shade) {
    greyEdgeRow(x1 - x0, w.luma(-1) + x0, w.luma(0) + x0, w.luma(1) + x0, w.row(0).a + x0, shade, out.r, out.g, out.b,
                out.a);
}

// Buffer 0: the edge strength. The Sobel gradient's length times the
// strength, as grey (white edges on black).
struct SobelEdges {
    static constexpr auto channels = RowWindow::luminance;
    float strength;
    explicit SobelEdges(const Pass& pass) : strength(pass.value<float>(0, 1.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float s = strength;
        greyEdges(w, x0, x1, out, [s](float m) { return m * s; });
    }
};

// Buffer 0: the edge strength. A pencil sketch: the Sobel edges, scaled by
// the strength, dark on white.
struct Sketch {
    static constexpr auto channels = RowWindow::luminance;
    float strength;
    explicit Sketch(const Pass& pass) : strength(pass.value<float>(0, 1.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float s = strength;
        greyEdges(w, x0, x1, out, [s](float m) { return 1.0f - m * s; });
    }
};

// Buffer 0: the edge strength; buffer 1: the threshold. Black where the
// scaled edge reaches the threshold, white elsewhere.
struct ThresholdSketch {
    static constexpr auto channels = RowWindow::luminance;
    float strength, threshold;
    explicit ThresholdSketch(const Pass& pass)
        : strength(pass.value<float>(0, 1.0f)), threshold(pass.value<float>(1, 0.25f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float s = strength, t = threshold;
        greyEdges(w, x0, x1, out, [s, t](float m) { return 1.0f - step(t, m * s); });
    }
};

// Buffer 0: the edge threshold; buffer 1: the colour levels. A cartoon:
// colours cut to the levels (posterize), outlined in black where the
// Sobel edge exceeds the threshold.
struct Toon {
    float edgeThreshold, levels;
    explicit Toon(const Pass& pass) : edgeThreshold(pass.value<float>(0, 0.2f)), levels(pass.value<float>(1, 10.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    static void row(int n, float edgeThreshold, float levels, const float* __restrict up, const float* __restrict mid,
                    const float* __restrict down, const float* __restrict cr, const float* __restrict cg,
                    const float* __restrict cb, const float* __restrict ca, float* __restrict r, float* __restrict g,
                    float* __restrict b, float* __restrict a) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            float ink = sobelMagnitude(up, mid, down, i) > edgeThreshold ? 0.0f : 1.0f;
            float3 c = posterize(float3(cr[i], cg[i], cb[i]), levels) * ink;
            r[i] = c.r, g[i] = c.g, b[i] = c.b, a[i] = ca[i];
        }
    }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const RowWindow::Row centre = w.row(0);
        row(x1 - x0, edgeThreshold, levels, w.luma(-1) + x0, w.luma(0) + x0, w.luma(1) + x0, centre.r + x0,
            centre.g + x0, centre.b + x0, centre.a + x0, out.r, out.g, out.b, out.a);
    }
};

// Buffer 0: the sharpness (0 unchanged; negative softens). The pixel pushed
// away from the mean of its four neighbours.
struct Sharpen {
    static constexpr auto channels = RowWindow::colour;
    float amount;
    explicit Sharpen(const Pass& pass) : amount(pass.value<float>(0)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    static void channel(int n, float amount, const float* __restrict up, const float* __restrict mid,
                        const float* __restrict down, float* __restrict out) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) out[i] = sharpenTap(up, mid, down, i, amount);
    }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const RowWindow::Row up = w.row(-1), mid = w.row(0), down = w.row(1);
        const int n = x1 - x0;
        channel(n, amount, up.r + x0, mid.r + x0, down.r + x0, out.r);
        channel(n, amount, up.g + x0, mid.g + x0, down.g + x0, out.g);
        channel(n, amount, up.b + x0, mid.b + x0, down.b + x0, out.b);
        std::copy(mid.a + x0, mid.a + x1, out.a);
    }
};

// Buffer 0: the amount. An unsharp mask: the pixel pushed away from a
// 5 x 5 binomial blur of its neighbourhood by the amount (0 unchanged).
struct UnsharpMask {
    static constexpr auto channels = RowWindow::colour;
    float amount;
    explicit UnsharpMask(const Pass& pass) : amount(pass.value<float>(0, 1.0f)) {}
    std::pair<int, int> reach() const { return {2, 2}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        static constexpr float taps[5] = {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16};
        const RowWindow::Row mid = w.row(0);
        for (int x = x0; x < x1; ++x) out.set(x - x0, {});
        for (int dy = -2; dy <= 2; ++dy) {
            const RowWindow::Row row = w.row(dy);
            for (int dx = -2; dx <= 2; ++dx) {
                float k = taps[dy + 2] * taps[dx + 2];
#pragma GCC ivdep
                for (int x = x0; x < x1; ++x) {
                    int i = x - x0;
                    out.r[i] += k * row.r[x + dx], out.g[i] += k * row.g[x + dx], out.b[i] += k * row.b[x + dx];
                }
            }
        }
#pragma GCC ivdep
        for (int x = x0; x < x1; ++x) {
            int i = x - x0;
            out.r[i] = mid.r[x] + amount * (mid.r[x] - out.r[i]);
            out.g[i] = mid.g[x] + amount * (mid.g[x] - out.g[i]);
            out.b[i] = mid.b[x] + amount * (mid.b[x] - out.b[i]);
            out.a[i] = mid.a[x];
        }
    }
};

// Buffer 0: a 3 x 3 matrix as three columns of three floats, each padded to
// 16 bytes; column 0 weighs the row above the pixel, column 1 its own row,
// column 2 the row below, each from left to right. Applied to the colour;
// alpha kept.
struct Convolution3x3 {
    static constexpr auto channels = RowWindow::colour;
    float k[3][3];  // [row offset + 1][column offset + 1]
    explicit Convolution3x3(const Pass& pass) {
        struct Columns {
            float v[12];
        };
        Columns identity{{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}};
        Columns m = pass.value<Columns>(0, identity);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) k[row][column] = m.v[row * 4 + column];
    }
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        for (int x = x0; x < x1; ++x) out.set(x - x0, {0, 0, 0, w.row(0).a[x]});
        for (int dy = -1; dy <= 1; ++dy) {
            const RowWindow::Row row = w.row(dy);
            for (int dx = -1; dx <= 1; ++dx) {
                float weight = k[dy + 1][dx + 1];
                if (weight == 0.0f) continue;
#pragma GCC ivdep
                for (int x = x0; x < x1; ++x) {
                    int i = x - x0;
                    out.r[i] += weight * row.r[x + dx], out.g[i] += weight * row.g[x + dx];
                    out.b[i] += weight * row.b[x + dx];
                }
            }
        }
    }
};

}  // namespace

void addEdgeKernels(gpu::KernelRegistry& registry) {
    registry.add("sobelEdgeDetectionKernel", neighbourhoodKernel<SobelEdges>, onFrame({{0, arg::float1}}));
    registry.add("sketchKernel", neighbourhoodKernel<Sketch>, onFrame({{0, arg::float1}}));
    registry.add("thresholdSketchKernel", neighbourhoodKernel<ThresholdSketch>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("toonKernel", neighbourhoodKernel<Toon>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("sharpenKernel", neighbourhoodKernel<Sharpen>, onFrame({{0, arg::float1}}));
    registry.add("unsharpMaskKernel", neighbourhoodKernel<UnsharpMask>, onFrame({{0, arg::float1}}));
    registry.add("convolution3x3Kernel", neighbourhoodKernel<Convolution3x3>, onFrame({{0, arg::float3x3}}));
}

}  // namespace shaders
