// Geometry kernels: crop and resize. The output keeps its own size; the
// picture is placed at its top-left corner and the rest is cleared to
// transparent black.
#include <cmath>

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
// transparent black.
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

// Texture 1: the input. Buffer 0: the scale (width, height) as fractions of
// the input's size (0.5 halves it). Reductions average the input pixels each
// output pixel covers; enlargements interpolate bilinearly.
struct Resize {
    Texture2D in;
    float2 scale;
    int outWidth = 0, outHeight = 0;
    int samplesX = 1, samplesY = 1;
    explicit Resize(const Pass& pass) : in(pass.texture(1)), scale(pass.value2(0)) {
        if (!(scale.x > 0.0f && scale.y > 0.0f && std::isfinite(scale.x) && std::isfinite(scale.y))) return;
        outWidth = toPixels(static_cast<float>(in.width()) * scale.x);
        outHeight = toPixels(static_cast<float>(in.height()) * scale.y);
        samplesX = std::clamp(static_cast<int>(std::ceil(1.0f / scale.x)), 1, 8);
        samplesY = std::clamp(static_cast<int>(std::ceil(1.0f / scale.y)), 1, 8);
    }
    float4 operator()(int x, int y) const {
        if (x >= outWidth || y >= outHeight) return {};
        float4 sum;
        for (int j = 0; j < samplesY; ++j) {
            float py = (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / static_cast<float>(samplesY)) / scale.y;
            for (int i = 0; i < samplesX; ++i) {
                float px = (static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / static_cast<float>(samplesX)) / scale.x;
                sum = sum + in.sampleAt(px, py);
            }
        }
        return sum / static_cast<float>(samplesX * samplesY);
    }
};

}  // namespace

void addGeometryKernels(gpu::KernelRegistry& registry) {
    registry.add("cropKernel", pixelKernel<Crop>);
    registry.add("resizeKernel", pixelKernel<Resize>);
}

}  // namespace shaders
