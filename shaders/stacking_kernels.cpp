// Frame stacking for simulated long exposures.
#include <cmath>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Texture 1: the current frame; texture 2: the previous result. Buffer 0:
// the exposure length, as the number of frames the average runs over (1 or
// less: the frame alone). The result moves from the previous result towards
// the frame by 1/length of their difference, and by at least one 8-bit step
// where they differ, so a long average still reaches a still scene instead
// of stalling a few steps short. Where the previous result has no pixel
// (a frame of another size) the frame is taken as it is.
struct AverageStacking {
    Texture2D frame, previous;
    float weight;
    explicit AverageStacking(const Pass& pass) : frame(pass.texture(1)), previous(pass.texture(2)) {
        float length = pass.value<float>(0, 1.0f);
        weight = length > 1.0f ? 1.0f / length : 1.0f;  // NaN too gives 1
    }
    static float approach(float from, float to, float weight) {
        constexpr float level = 1.0f / 255.0f;
        float difference = to - from;
        float move = difference * weight;
        if (std::fabs(move) < level && std::fabs(difference) >= 0.5f * level) move = std::copysign(level, difference);
        return from + move;
    }
    float4 operator()(int x, int y) const {
        float4 f = frame.read(x, y);
        if (!previous.contains(x, y)) return f;
        float4 p = previous.load(x, y);
        return {approach(p.r, f.r, weight), approach(p.g, f.g, weight), approach(p.b, f.b, weight),
                approach(p.a, f.a, weight)};
    }
};

}  // namespace

void addStackingKernels(gpu::KernelRegistry& registry) { registry.add("avgStacking", pixelKernel<AverageStacking>); }

}  // namespace shaders
