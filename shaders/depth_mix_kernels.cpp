// Depth mixing: an image and an effect image of it, blended by depth.
#include <cmath>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Texture 1: the unprocessed image; texture 2: the effect image; texture 3:
// the depth or disparity map (one float channel, usually smaller than the
// image: it is read at the matching position, nearest value). Buffer 0: the
// map's lowest value and its range (highest minus lowest); buffer 1: the
// intensity, the normalised depth where the effect begins; buffer 2: the
// flip value (0.5 or more turns near and far round).
//
// The depth is normalised to 0...1 by offset and range; where it passes the
// intensity the effect shows, below it the image, with a soft edge one tenth
// of the depth span wide so the boundary has no stair steps. Holes in the
// map (not a number, infinities) and a map without range show the image.
struct DepthMix {
    static constexpr float edge = 0.1f;
    Texture2D depth;
    float offset, range, intensity;
    bool flip;
    float scaleX = 0, scaleY = 0;

    explicit DepthMix(const Pass& pass)
        : depth(pass.texture(3)), offset(pass.value2(0).x), range(pass.value2(0).y),
          intensity(pass.value<float>(1, 0.5f)), flip(pass.value<float>(2, 0.0f) >= 0.5f) {
        const Texture2D image = pass.texture(1);
        if (image.width() > 0 && image.height() > 0) {
            scaleX = static_cast<float>(depth.width()) / static_cast<float>(image.width());
            scaleY = static_cast<float>(depth.height()) / static_cast<float>(image.height());
        }
    }

    // Weight of the effect at an image position: 0 the image, 1 the effect.
    float weight(int x, int y) const {
        if (!depth.bound() || !(range > 0.0f) || !std::isfinite(range)) return 0.0f;
        const int dx = std::min(depth.width() - 1, static_cast<int>((static_cast<float>(x) + 0.5f) * scaleX));
        const int dy = std::min(depth.height() - 1, static_cast<int>((static_cast<float>(y) + 0.5f) * scaleY));
        const float v = depth.read(dx, dy).r;
        if (!std::isfinite(v)) return 0.0f;
        float n = saturate((v - offset) / range);
        if (flip) n = 1.0f - n;
        return saturate((n - intensity) / edge + 0.5f);
    }

    float4 operator()(float4 image, float4 effect, int x, int y) const { return mix(image, effect, weight(x, y)); }
};

}  // namespace

void addDepthMixKernels(gpu::KernelRegistry& registry) { registry.add("depthMixKernel", pairKernel<DepthMix>, reads({0, 1, 2, 3}, {{0, arg::float2}, {1, arg::float1}, {2, arg::float1}})); }

}  // namespace shaders
