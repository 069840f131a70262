// Blend kernels: a second picture shown over the frame.
#include <cmath>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Chroma-key blend. Texture 1: the frame; texture 2: the pattern, repeated
// across the frame in its own pixels. Buffer 0: how close to the key colour
// a pixel must be to show the pattern fully (distance in RGB, 0...1 from
// identical to opposite corners of the cube); buffer 1: the width of the
// soft edge beyond that; buffer 2: the key colour. With white as the key it
// marks over-exposed areas. Without a pattern the frame passes unchanged.
struct ChromaKeyBlend {
    Texture2D frame, pattern;
    float closeness, smoothing;
    float3 key;
    explicit ChromaKeyBlend(const Pass& pass)
        : frame(pass.texture(1)),
          pattern(pass.texture(2)),
          closeness(pass.value<float>(0)),
          smoothing(pass.value<float>(1)),
          key(pass.value4(2).rgb()) {}
    float4 operator()(int x, int y) const {
        float4 c = frame.read(x, y);
        if (!pattern.bound()) return c;
        float d = distance(c.rgb(), key) * (1.0f / std::sqrt(3.0f));
        float shown = 1.0f - smoothstep(closeness, closeness + smoothing, d);
        return {mix(c.rgb(), pattern.readWrapped(x, y).rgb(), shown), c.a};
    }
};

}  // namespace

void addBlendKernels(gpu::KernelRegistry& registry) {
    registry.add("chromaKeyBlendKernel", pixelKernel<ChromaKeyBlend>);
}

}  // namespace shaders
