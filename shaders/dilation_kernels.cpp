// Dilation: each channel becomes the brightest value along a short line
// through the pixel, so bright detail grows and glows into its
// surroundings. Texture 1: the input; buffer 0: the radius in pixels
// (8-byte signed integer), buffer 1: the direction (1 byte, non-zero for
// vertical). A radius of 0 or less takes one of about a pixel per 540
// pixels of the input's shorter side, so the glow keeps its size on the
// picture at any resolution. The structuring element is a dome: values
// further out count for a little less, which keeps the grown edges soft.
#include <cstdint>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Radii past this add cost without changing the look.
constexpr std::int64_t maxRadius = 64;

struct Dilation {
    Texture2D in;
    int radius;
    bool vertical;
    float falloff;
    explicit Dilation(const Pass& pass) : in(pass.texture(1)) {
        std::int64_t asked = pass.value<std::int64_t>(0);
        vertical = pass.value<std::uint8_t>(1) != 0;
        int side = std::min(in.width(), in.height());
        radius = asked > 0 ? static_cast<int>(std::min(asked, maxRadius)) : std::max(1, (side + 270) / 540);
        falloff = 0.35f / static_cast<float>(radius * radius);
    }
    float4 operator()(int x, int y) const {
        float4 centre = in.readClamped(x, y);
        float3 brightest = centre.rgb();
        for (int k = 1; k <= radius; ++k) {
            float weight = 1.0f - falloff * static_cast<float>(k * k);
            float4 before = vertical ? in.readClamped(x, y - k) : in.readClamped(x - k, y);
            float4 after = vertical ? in.readClamped(x, y + k) : in.readClamped(x + k, y);
            brightest = max(brightest, max(before.rgb(), after.rgb()) * weight);
        }
        return {brightest, centre.a};
    }
};

}  // namespace

void addDilationKernels(gpu::KernelRegistry& registry) { registry.add("dilationKernel", pixelKernel<Dilation>); }

}  // namespace shaders
