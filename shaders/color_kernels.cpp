// Colour kernels of the basic filters: inversion and monochrome.
//
// This file is the example to copy for a new kernel: a struct that takes
// what its pass bound in its constructor and says in operator() what one
// output pixel is; pointKernel runs it over the frame on every core, handing
// it the input pixel at the same position. It is registered with what it
// reads (kernel.h): the filters' descriptions are checked against that, and
// a test runs every kernel to hold the declaration to the code.
#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Texture 1: the input. Colour channels inverted, alpha kept.
struct ColorInversion {
    explicit ColorInversion(const Pass&) {}
    float4 operator()(float4 c) const { return {1.0f - c.rgb(), c.a}; }
};

// Texture 1: the input. Buffer 0: the tint colour (4 floats); buffer 1: the
// strength. The picture's luminance is overlaid with the tint colour (mid
// grey becomes the colour itself, black stays black, white stays white) and
// mixed over the original by the strength.
struct Monochrome {
    float3 color;
    float intensity;
    explicit Monochrome(const Pass& pass) : color(pass.value4(0).rgb()), intensity(pass.value<float>(1)) {}
    float4 operator()(float4 c) const { return {adjust::monochrome(c.rgb(), color, intensity), c.a}; }
};

}  // namespace

void addColorKernels(gpu::KernelRegistry& registry) {
    registry.add("colorInversionKernel", pointKernel<ColorInversion>, onFrame());
    registry.add("monochromeKernel", pointKernel<Monochrome>, onFrame({{0, arg::float4}, {1, arg::float1}}));
}

}  // namespace shaders
