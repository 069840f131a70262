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
    Texture2D pattern;
    float closeness, smoothing;
    float3 key;
    float reach;  // the distance from which the pattern no longer shows
    explicit ChromaKeyBlend(const Pass& pass)
        : pattern(pass.texture(2)),
          closeness(pass.value<float>(0)),
          smoothing(pass.value<float>(1)),
          key(pass.value4(2).rgb()) {
        reach = smoothing > 0.0f ? closeness + smoothing : closeness;
        if (!pattern.bound() || !(reach > 0.0f)) reach = 0.0f;
    }
    float4 operator()(float4 c, int x, int y) const {
        float3 offset = c.rgb() - key;
        float squared = dot(offset, offset) * (1.0f / 3.0f);  // 0...1 across the cube
        if (squared >= reach * reach) return c;  // most of a frame: no pattern to read
        float shown = 1.0f - smoothstep(closeness, closeness + smoothing, std::sqrt(squared));
        return {mix(c.rgb(), pattern.readWrapped(x, y).rgb(), shown), c.a};
    }
};

}  // namespace

void addBlendKernels(gpu::KernelRegistry& registry) {
    registry.add("chromaKeyBlendKernel", pointKernel<ChromaKeyBlend>, onFrameAndLayer({{0, arg::float1}, {1, arg::float1}, {2, arg::float4}}));
}

}  // namespace shaders
