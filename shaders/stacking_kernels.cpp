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
    float weight;
    explicit AverageStacking(const Pass& pass) {
        float length = pass.value<float>(0, 1.0f);
        weight = length > 1.0f ? 1.0f / length : 1.0f;  // NaN too gives 1
    }
    static float approach(float from, float to, float weight) {
        constexpr float level = 1.0f / 255.0f;
        float difference = to - from;
        float move = difference * weight;
        float least = std::fabs(difference) >= 0.5f * level ? std::copysign(level, difference) : 0.0f;
        return from + (std::fabs(move) < level ? least : move);
    }
    float4 operator()(float4 frame, float4 previous) const {
        return {approach(previous.r, frame.r, weight), approach(previous.g, frame.g, weight),
                approach(previous.b, frame.b, weight), approach(previous.a, frame.a, weight)};
    }
};

}  // namespace

void addStackingKernels(gpu::KernelRegistry& registry) { registry.add("avgStacking", pairKernel<AverageStacking>, onFrameAndLayer({{0, arg::float1}})); }

}  // namespace shaders
