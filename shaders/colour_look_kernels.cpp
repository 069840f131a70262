// The named colour looks' kernels and the black-and-white kernel, each a
// recipe of the look engine's stages (look_engine.h). Texture numbers are
// the look's images in binding order, from 2.
#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

namespace {

using namespace look;

// Cross-processed slide film: the xproMap curves (2) bend the channels
// apart, shadows go cyan and highlights yellow, and plusDarker (3) burns
// the corners.
constexpr Recipe xpro2 = recipe({
    curves(2),
    splitTone({0.15f, 0.55f, 0.6f}, {1.0f, 0.88f, 0.45f}, 0.35f),
    contrast(1.08f),
    layer(3, Blend::linearBurn, 0.55f),
});

// Black and white through a taking filter chosen by the strength (buffer 0:
// 0 neutral, towards 1 red, towards -1 blue), with a gentle print curve.
constexpr Recipe blackAndWhite = recipe({monoFilter(0), sCurve(0.25f)}, Strength::full);

}  // namespace

void addColourLookKernels(gpu::KernelRegistry& registry) {
    registry.add("xpro2Lookup", lookKernel<xpro2>);
    registry.add("kernelbw", lookKernel<blackAndWhite>);
}

}  // namespace shaders
