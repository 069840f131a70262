// Edge kernels: each output pixel from the 3 x 3 (or 5 x 5) neighbourhood
// of its input pixel, edges clamped. Gradients are the Sobel operator on
// the luminance, where a step from black to white measures 4.
#include <cmath>
#include <cstdint>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/row_window.h"

namespace shaders {

namespace {

// Buffer 0: the edge strength. The Sobel gradient's length times the
// strength, as grey (white edges on black).
struct SobelEdges {
    float strength;
    explicit SobelEdges(const Pass& pass) : strength(pass.value<float>(0, 1.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float *up = w.luma(-1), *mid = w.luma(0), *down = w.luma(1), *alpha = w.row(0).a;
        for (int x = x0; x < x1; ++x) {
            float v = sobelMagnitude(up, mid, down, x) * strength;
            int i = x - x0;
            out.r[i] = v, out.g[i] = v, out.b[i] = v, out.a[i] = alpha[x];
        }
    }
};

// Buffer 0: the edge strength. A pencil sketch: the Sobel edges, scaled by
// the strength, dark on white.
struct Sketch {
    float strength;
    explicit Sketch(const Pass& pass) : strength(pass.value<float>(0, 1.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float *up = w.luma(-1), *mid = w.luma(0), *down = w.luma(1), *alpha = w.row(0).a;
        for (int x = x0; x < x1; ++x) {
            float v = 1.0f - sobelMagnitude(up, mid, down, x) * strength;
            int i = x - x0;
            out.r[i] = v, out.g[i] = v, out.b[i] = v, out.a[i] = alpha[x];
        }
    }
};

// Buffer 0: the edge strength; buffer 1: the threshold. Black where the
// scaled edge reaches the threshold, white elsewhere.
struct ThresholdSketch {
    float strength, threshold;
    explicit ThresholdSketch(const Pass& pass)
        : strength(pass.value<float>(0, 1.0f)), threshold(pass.value<float>(1, 0.25f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float *up = w.luma(-1), *mid = w.luma(0), *down = w.luma(1), *alpha = w.row(0).a;
        for (int x = x0; x < x1; ++x) {
            float v = 1.0f - step(threshold, sobelMagnitude(up, mid, down, x) * strength);
            int i = x - x0;
            out.r[i] = v, out.g[i] = v, out.b[i] = v, out.a[i] = alpha[x];
        }
    }
};

// Buffer 0: the edge threshold; buffer 1: the colour levels. A cartoon:
// colours cut to the levels (posterize), outlined in black where the
// Sobel edge exceeds the threshold.
struct Toon {
    float edgeThreshold, levels;
    explicit Toon(const Pass& pass) : edgeThreshold(pass.value<float>(0, 0.2f)), levels(pass.value<float>(1, 10.0f)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const float *up = w.luma(-1), *mid = w.luma(0), *down = w.luma(1);
        const RowWindow::Row centre = w.row(0);
        for (int x = x0; x < x1; ++x) {
            float ink = sobelMagnitude(up, mid, down, x) > edgeThreshold ? 0.0f : 1.0f;
            out.set(x - x0, {posterize(float3(centre.r[x], centre.g[x], centre.b[x]), levels) * ink, centre.a[x]});
        }
    }
};

// Buffer 0: the sharpness (0 unchanged; negative softens). The pixel pushed
// away from the mean of its four neighbours.
struct Sharpen {
    float amount;
    explicit Sharpen(const Pass& pass) : amount(pass.value<float>(0)) {}
    std::pair<int, int> reach() const { return {1, 1}; }
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
        const RowWindow::Row up = w.row(-1), mid = w.row(0), down = w.row(1);
        auto channel = [&](const float* u, const float* m, const float* d, int x) { return sharpenTap(u, m, d, x, amount); };
        for (int x = x0; x < x1; ++x) {
            int i = x - x0;
            out.r[i] = channel(up.r, mid.r, down.r, x);
            out.g[i] = channel(up.g, mid.g, down.g, x);
            out.b[i] = channel(up.b, mid.b, down.b, x);
            out.a[i] = mid.a[x];
        }
    }
};

// Buffer 0: the amount. An unsharp mask: the pixel pushed away from a
// 5 x 5 binomial blur of its neighbourhood by the amount (0 unchanged).
struct UnsharpMask {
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
                for (int x = x0; x < x1; ++x) {
                    int i = x - x0;
                    out.r[i] += k * row.r[x + dx], out.g[i] += k * row.g[x + dx], out.b[i] += k * row.b[x + dx];
                }
            }
        }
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
