// Geometry kernels: crop and resize. The output keeps its own size; the
// picture is placed at its top-left corner and the rest is cleared to
// transparent black.
#include <cmath>
#include <cstring>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// A float parameter as a whole number of pixels, kept finite and in range.
int toPixels(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(clamp(v, -65536.0f, 65536.0f)));
}

// Texture 1: the input. Buffer 0: the rectangle (x, y, width, height) in
// input pixels. Output pixel (x, y) is input pixel (rect.x + x, rect.y + y)
// inside the rectangle's size; parts of the rectangle off the input read as
// transparent black. A plain copy of bytes: rows of the same format are
// copied span by span rather than pixel by pixel.
struct Crop {
    Texture2D in;
    int left, top, width, height;
    explicit Crop(const Pass& pass) : in(pass.texture(1)) {
        float4 rect = pass.value4(0);  // x, y, width, height
        left = toPixels(rect.r), top = toPixels(rect.g), width = toPixels(rect.b), height = toPixels(rect.a);
    }
    float4 operator()(int x, int y) const {
        if (x >= width || y >= height) return {};
        return in.read(left + x, top + y);
    }
};

void cropKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const Crop crop(pass);
    if (!out.bound() || !crop.in.bound() || crop.in.format() != out.format()) {
        pixelKernel<Crop>(arguments, region);
        return;
    }
    const std::size_t pixelBytes = gpu::bytesPerPixel(out.format());
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    for (int y = std::max(region.y0, 0); y < std::min(region.y1, out.height()); ++y) {
        if (x0 >= x1) break;
        std::uint8_t* row = out.row(y) + x0 * pixelBytes;
        std::memset(row, 0, static_cast<std::size_t>(x1 - x0) * pixelBytes);
        // The output columns whose input pixel exists, within the rectangle.
        int sourceY = crop.top + y;
        if (y >= crop.height || !crop.in.contains(0, sourceY)) continue;
        int from = std::max({x0, -crop.left, 0});
        int to = std::min({x1, crop.width, crop.in.width() - crop.left});
        if (from >= to) continue;
        std::memcpy(out.row(y) + from * pixelBytes, crop.in.row(sourceY) + (crop.left + from) * pixelBytes,
                    static_cast<std::size_t>(to - from) * pixelBytes);
    }
}

// Where the samples of the output's columns (or rows) fall on one axis of
// the input: for each output index, `samples` bilinear taps, each two
// neighbouring input indices and the weight of the second.
struct AxisTaps {
    struct Tap {
        int i0, i1;
        float t;
    };
    int samples = 1;
    std::vector<Tap> taps;  // (output index - first) * samples + sample

    AxisTaps(int first, int last, int inCount, float scale, int samplesPerPixel) : samples(samplesPerPixel) {
        for (int o = first; o < last; ++o)
            for (int s = 0; s < samples; ++s) {
                float p = (static_cast<float>(o) + (static_cast<float>(s) + 0.5f) / static_cast<float>(samples)) / scale;
                float f = std::clamp(p - 0.5f, 0.0f, static_cast<float>(inCount - 1));
                int i0 = static_cast<int>(f);
                taps.push_back({i0, std::min(i0 + 1, inCount - 1), f - static_cast<float>(i0)});
            }
    }
    const Tap* at(int o, int first) const { return &taps[static_cast<std::size_t>((o - first) * samples)]; }
};

// Texture 1: the input. Buffer 0: the scale (width, height) as fractions of
// the input's size (0.5 halves it). The picture is drawn at that scale at the
// output's top-left corner; reductions average samples spread over each
// output pixel's footprint (up to 8 x 8), enlargements interpolate
// bilinearly. Only the drawn area is sampled; the rest of each row is
// cleared in one go.
QUORIN_KERNEL_LOOP void resizeKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!out.bound()) return;
    const float2 scale = pass.value2(0);
    int drawnWidth = 0, drawnHeight = 0, samplesX = 1, samplesY = 1;
    if (in.bound() && scale.x > 0.0f && scale.y > 0.0f && std::isfinite(scale.x) && std::isfinite(scale.y)) {
        drawnWidth = toPixels(static_cast<float>(in.width()) * scale.x);
        drawnHeight = toPixels(static_cast<float>(in.height()) * scale.y);
        samplesX = std::clamp(static_cast<int>(std::ceil(1.0f / scale.x)), 1, 8);
        samplesY = std::clamp(static_cast<int>(std::ceil(1.0f / scale.y)), 1, 8);
    }
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const int drawnX1 = std::clamp(drawnWidth, x0, x1), drawnY1 = std::clamp(drawnHeight, y0, y1);
    const AxisTaps columns(x0, drawnX1, std::max(in.width(), 1), scale.x, samplesX);
    const AxisTaps rows(y0, drawnY1, std::max(in.height(), 1), scale.y, samplesY);
    const float norm = 1.0f / static_cast<float>(samplesX * samplesY);
    const std::size_t pixelBytes = gpu::bytesPerPixel(out.format());
    for (int y = y0; y < y1; ++y) {
        int drawn = y < drawnY1 ? drawnX1 : x0;
        for (int x = x0; x < drawn; ++x) {
            float4 sum;
            const AxisTaps::Tap* ty = rows.at(y, y0);
            const AxisTaps::Tap* tx = columns.at(x, x0);
            for (int j = 0; j < samplesY; ++j)
                for (int i = 0; i < samplesX; ++i) {
                    const auto &a = tx[i], &b = ty[j];
                    if (a.t == 0.0f && b.t == 0.0f) {  // on a pixel centre
                        sum = sum + in.load(a.i0, b.i0);
                        continue;
                    }
                    float4 top = mix(in.load(a.i0, b.i0), in.load(a.i1, b.i0), a.t);
                    float4 bottom = mix(in.load(a.i0, b.i1), in.load(a.i1, b.i1), a.t);
                    sum = sum + mix(top, bottom, b.t);
                }
            out.store(x, y, sum * norm);
        }
        if (drawn < x1) std::memset(out.row(y) + drawn * pixelBytes, 0, static_cast<std::size_t>(x1 - drawn) * pixelBytes);
    }
}

// Texture 1: the input. Buffers 0 and 1: mirror left to right, mirror top
// to bottom (one byte each, non-zero for yes). The mirror axis is the
// input's centre.
struct Flip {
    Texture2D in;
    bool horizontal, vertical;
    explicit Flip(const Pass& pass)
        : in(pass.texture(1)), horizontal(pass.value<std::uint8_t>(0) != 0), vertical(pass.value<std::uint8_t>(1) != 0) {}
    float4 operator()(int x, int y) const {
        return in.read(horizontal ? in.width() - 1 - x : x, vertical ? in.height() - 1 - y : y);
    }
};

// Texture 1: the input. Buffer 0: a float; non-zero turns the picture upside
// down (between top-left and bottom-left origins), zero copies it.
struct Convert {
    Texture2D in;
    bool upsideDown;
    explicit Convert(const Pass& pass) : in(pass.texture(1)), upsideDown(pass.value<float>(0) != 0.0f) {}
    float4 operator()(int x, int y) const { return in.read(x, upsideDown ? in.height() - 1 - y : y); }
};

}  // namespace

void addGeometryKernels(gpu::KernelRegistry& registry) {
    registry.add("cropKernel", cropKernel, onFrame({{0, arg::float4}}));
    registry.add("resizeKernel", resizeKernel, onFrame({{0, arg::float2}}));
    registry.add("flipKernel", pixelKernel<Flip>, onFrame({{0, arg::boolean}, {1, arg::boolean}}));
    registry.add("converterKernel", pixelKernel<Convert>, onFrame({{0, arg::float1}}));
}

}  // namespace shaders
