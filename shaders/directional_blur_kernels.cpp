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
            if (weight <= 0.0f) return;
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
    void operator()(const RowWindow& w, int, int x0, int x1, const RowOut& out) const {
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
};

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
    // Rows are 4-byte aligned (64-byte aligned pixel buffers and textures).
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(in.row(0));
    const int wordStride = in.height() > 1 ? static_cast<int>((in.row(1) - in.row(0)) / 4) : 0;
    const float maxX = static_cast<float>(in.width() - 1), maxY = static_cast<float>(in.height() - 1);
    const int lastX = in.width() - 1, lastY = in.height() - 1;
    const int x1 = std::min({region.x1, out.width(), in.width()}), y1 = std::min({region.y1, out.height(), in.height()});
    constexpr int R = BGRA ? 2 : 0, B = BGRA ? 0 : 2;
    const float scale = 0.01f * zoom.size;
    alignas(64) float sr[chunk], sg[chunk], sb[chunk];
    for (int y = std::max(region.y0, 0); y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f, sy = (zoom.centre.y - py) * scale;
        for (int start = std::max(region.x0, 0); start < x1; start += chunk) {
            const int n = std::min(chunk, x1 - start);
            for (int i = 0; i < n; ++i) sr[i] = sg[i] = sb[i] = 0.0f;
            for (int k = -4; k <= 4; ++k) {
                const float kf = static_cast<float>(k), weight = lineWeights[k + 4];
                // A tap's row pair and vertical weight are the chunk's: worked out
                // before the loop, so that the loop's reads are gathers from two
                // fixed rows and the loop is vector code.
                const float fy = clamp(py + sy * kf - 0.5f, 0.0f, maxY);
                const int ya = static_cast<int>(fy), yb = std::min(ya + 1, lastY);
                const float ty = fy - static_cast<float>(ya);
                // Whole pixels as 32-bit words (little-endian: byte j at bits 8j).
                const int row0 = ya * wordStride, row1 = yb * wordStride;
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
        // Grid positions past the input's width read as transparent black.
        for (int x = x1; x < std::min(region.x1, out.width()); ++x) out.store(x, y, {});
    }
    for (int y = std::max(y1, region.y0); y < std::min(region.y1, out.height()); ++y)
        for (int x = std::max(region.x0, 0); x < std::min(region.x1, out.width()); ++x) out.store(x, y, {});
}

// The zoom blur's taps differ from pixel to pixel; the common 8-bit inputs
// take the direct reads.
void zoomBlurKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    if (!out.bound()) return;
    const ZoomBlur zoom(pass);
    switch (zoom.in.format()) {
    case gpu::PixelFormat::bgra32: zoomRows8<true>(zoom, out, region); break;
    case gpu::PixelFormat::rgba32: zoomRows8<false>(zoom, out, region); break;
    default: zoomRows(zoom, out, AnyBilinear{zoom.in}, region); break;
    }
}

}  // namespace

void addDirectionalBlurKernels(gpu::KernelRegistry& registry) {
    registry.add("motionBlurKernel", neighbourhoodKernel<MotionBlur>, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("zoomBlurKernel", zoomBlurKernel, onFrame({{0, arg::float1}, {1, arg::float2}}));
}

}  // namespace shaders
