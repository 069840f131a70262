// Colour kernels of the basic filters: inversion and monochrome.
//
// This file is the example to copy for a new kernel: a struct that takes
// what its pass bound in its constructor and says what one output pixel is
// in operator(); pixelKernel runs it over the frame on every core.
#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Texture 1: the input. Colour channels inverted, alpha kept.
struct ColorInversion {
    Texture2D in;
    explicit ColorInversion(const Pass& pass) : in(pass.texture(1)) {}
    float4 operator()(int x, int y) const {
        float4 c = in.read(x, y);
        return {1.0f - c.rgb(), c.a};
    }
};

// Texture 1: the input. Buffer 0: the tint colour (4 floats); buffer 1: the
// strength. The picture's luminance is overlaid with the tint colour (mid
// grey becomes the colour itself, black stays black, white stays white) and
// mixed over the original by the strength.
struct Monochrome {
    Texture2D in;
    float3 color;
    float intensity;
    explicit Monochrome(const Pass& pass)
        : in(pass.texture(1)), color(pass.value4(0).rgb()), intensity(pass.value<float>(1)) {}
    float4 operator()(int x, int y) const {
        float4 c = in.read(x, y);
        float3 tinted = blend::overlay(float3(luminance(c.rgb())), color);
        return {applyIntensity(c.rgb(), tinted, intensity), c.a};
    }
};

}  // namespace

void addColorKernels(gpu::KernelRegistry& registry) {
    registry.add("colorInversionKernel", pixelKernel<ColorInversion>);
    registry.add("monochromeKernel", pixelKernel<Monochrome>);
}

}  // namespace shaders
