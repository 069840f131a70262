// Focus peaking: marks the sharp edges of a frame.
#include <cmath>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Texture 1: the frame. Buffer 0: the strength the edge contrast is scaled
// by; buffer 1: the threshold, in 8-bit luminance steps of Sobel gradient.
// Pixels whose scaled gradient passes the threshold turn the peaking red;
// the rest show the frame unchanged. In-focus detail has steep gradients,
// blur does not, so the marks follow the plane of focus.
struct FocusPeak {
    Texture2D in;
    float intensity;
    float threshold;
    explicit FocusPeak(const Pass& pass)
        : in(pass.texture(1)), intensity(pass.value<float>(0, 1.0f)), threshold(pass.value<float>(1, 10.0f)) {}
    float luma(int x, int y) const {
        x = std::clamp(x, 0, in.width() - 1);
        y = std::clamp(y, 0, in.height() - 1);
        return luminance(in.read(x, y).rgb()) * 255.0f;
    }
    float4 operator()(int x, int y) const {
        const float4 c = in.read(x, y);
        const float tl = luma(x - 1, y - 1), t = luma(x, y - 1), tr = luma(x + 1, y - 1);
        const float l = luma(x - 1, y), r = luma(x + 1, y);
        const float bl = luma(x - 1, y + 1), b = luma(x, y + 1), br = luma(x + 1, y + 1);
        const float gx = (tr + 2 * r + br) - (tl + 2 * l + bl);
        const float gy = (bl + 2 * b + br) - (tl + 2 * t + tr);
        // The Sobel sum spans four times a single step.
        const float gradient = std::sqrt(gx * gx + gy * gy) * 0.25f * intensity;
        if (gradient > threshold) return {1.0f, 0.0f, 0.0f, c.a};
        return c;
    }
};

}  // namespace

void addFocusPeakKernels(gpu::KernelRegistry& registry) { registry.add("focusPeakKernel", pixelKernel<FocusPeak>, onFrame({{0, arg::float1}, {1, arg::float1}})); }

}  // namespace shaders
