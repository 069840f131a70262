// Layer blends: a second picture (texture 2, and further layers from 3 up
// for the alpha blend) laid over the frame (texture 1) with a blend mode.
// A layer of another size than the frame is stretched over it. The layer's
// alpha is its coverage: where it is transparent the frame shows as it is.
// Without a layer bound the frame passes unchanged. The frame's alpha is
// kept except by the compositing modes that say otherwise.
#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// A layer as it lies over a frame of `frameWidth` x `frameHeight`.
class Layer {
public:
    Layer(const Texture2D& layer, const Texture2D& frame) : layer_(layer) {
        if (!layer.bound()) return;
        sameSize_ = layer.width() == frame.width() && layer.height() == frame.height();
        sx_ = frame.width() > 0 ? static_cast<float>(layer.width()) / static_cast<float>(frame.width()) : 0.0f;
        sy_ = frame.height() > 0 ? static_cast<float>(layer.height()) / static_cast<float>(frame.height()) : 0.0f;
    }
    bool bound() const { return layer_.bound(); }
    float4 at(int x, int y) const {
        if (sameSize_) return layer_.read(x, y);
        return layer_.sampleAt((static_cast<float>(x) + 0.5f) * sx_, (static_cast<float>(y) + 0.5f) * sy_);
    }

private:
    Texture2D layer_;
    bool sameSize_ = false;
    float sx_ = 0, sy_ = 0;
};

// A mode of colour (base, layer) -> colour, applied where the layer covers.
template <float3 (*Mode)(float3, float3)>
struct ModeBlend {
    Layer layer;
    explicit ModeBlend(const Pass& pass) : layer(pass.texture(2), pass.texture(1)) {}
    float4 operator()(float4 c, int x, int y) const {
        if (!layer.bound()) return c;
        float4 l = layer.at(x, y);
        return {mix(c.rgb(), Mode(saturate(c.rgb()), l.rgb()), l.a), c.a};
    }
};

// The modes the W3C compositing rules name, plus the arithmetic ones.
float3 normalMode(float3, float3 layer) { return layer; }

// Buffer 0: how much of the layer is added (0 none, 1 all of it).
struct AddBlend {
    Layer layer;
    float amount;
    explicit AddBlend(const Pass& pass) : layer(pass.texture(2), pass.texture(1)), amount(pass.value<float>(0, 1.0f)) {}
    float4 operator()(float4 c, int x, int y) const {
        if (!layer.bound()) return c;
        float4 l = layer.at(x, y);
        return {c.rgb() + l.rgb() * (l.a * amount), c.a};
    }
};

// Buffer 0: the mix (0 the frame, 1 the layer), alpha included.
struct DissolveBlend {
    Layer layer;
    float amount;
    explicit DissolveBlend(const Pass& pass)
        : layer(pass.texture(2), pass.texture(1)), amount(pass.value<float>(0, 0.5f)) {}
    float4 operator()(float4 c, int x, int y) const {
        if (!layer.bound()) return c;
        return mix(c, layer.at(x, y), amount);
    }
};

// The layer composited over the frame: alpha too is combined, so a
// transparent frame takes the layer's coverage.
struct SourceOverBlend {
    Layer layer;
    explicit SourceOverBlend(const Pass& pass) : layer(pass.texture(2), pass.texture(1)) {}
    float4 operator()(float4 c, int x, int y) const {
        if (!layer.bound()) return c;
        return blend::sourceOver(c, layer.at(x, y));
    }
};

// The layer's luminance (times its alpha) masks the frame: the frame's
// alpha is multiplied by it, the colour kept.
struct MaskBlend {
    Layer layer;
    explicit MaskBlend(const Pass& pass) : layer(pass.texture(2), pass.texture(1)) {}
    float4 operator()(float4 c, int x, int y) const {
        if (!layer.bound()) return c;
        float4 l = layer.at(x, y);
        return {c.rgb(), c.a * saturate(luminance(l.rgb())) * l.a};
    }
};

// Textures 2 to 7: layers laid over the frame in order, each by its own
// alpha times buffer 0 (0 none of them, 1 each at its full coverage).
// Unbound layers are skipped.
struct AlphaBlend {
    static constexpr int count = 6;
    Layer layers[count];
    float amount;
    explicit AlphaBlend(const Pass& pass)
        : layers{{pass.texture(2), pass.texture(1)}, {pass.texture(3), pass.texture(1)},
                 {pass.texture(4), pass.texture(1)}, {pass.texture(5), pass.texture(1)},
                 {pass.texture(6), pass.texture(1)}, {pass.texture(7), pass.texture(1)}},
          amount(pass.value<float>(0, 0.5f)) {}
    float4 operator()(float4 c, int x, int y) const {
        float3 out = c.rgb();
        for (const auto& layer : layers) {
            if (!layer.bound()) continue;
            float4 l = layer.at(x, y);
            out = mix(out, l.rgb(), l.a * amount);
        }
        return {out, c.a};
    }
};

}  // namespace

void addLayerBlendKernels(gpu::KernelRegistry& registry) {
    // Separable modes.
    registry.add("multiplyBlendKernel", pointKernel<ModeBlend<blend::multiply>>, onFrameAndLayer());
    registry.add("screenBlendKernel", pointKernel<ModeBlend<blend::screen>>, onFrameAndLayer());
    registry.add("overlayBlendKernel", pointKernel<ModeBlend<blend::overlay>>, onFrameAndLayer());
    registry.add("darkenBlendKernel", pointKernel<ModeBlend<blend::darken>>, onFrameAndLayer());
    registry.add("lightenBlendKernel", pointKernel<ModeBlend<blend::lighten>>, onFrameAndLayer());
    registry.add("colorDodgeBlendKernel", pointKernel<ModeBlend<blend::colorDodge>>, onFrameAndLayer());
    registry.add("colorBurnBlendKernel", pointKernel<ModeBlend<blend::colorBurn>>, onFrameAndLayer());
    registry.add("hardLightBlendKernel", pointKernel<ModeBlend<blend::hardLight>>, onFrameAndLayer());
    registry.add("softLightBlendKernel", pointKernel<ModeBlend<blend::softLight>>, onFrameAndLayer());
    registry.add("differenceBlendKernel", pointKernel<ModeBlend<blend::difference>>, onFrameAndLayer());
    registry.add("exclusionBlendKernel", pointKernel<ModeBlend<blend::exclusion>>, onFrameAndLayer());
    registry.add("linearBurnBlendKernel", pointKernel<ModeBlend<blend::linearBurn>>, onFrameAndLayer());
    // Arithmetic.
    registry.add("addBlendKernel", pointKernel<AddBlend>, onFrameAndLayer({{0, arg::float1}}));
    registry.add("subtractBlendKernel", pointKernel<ModeBlend<blend::subtract>>, onFrameAndLayer());
    registry.add("divideBlendKernel", pointKernel<ModeBlend<blend::divide>>, onFrameAndLayer());
    // Component modes.
    registry.add("hueBlendKernel", pointKernel<ModeBlend<blend::hue>>, onFrameAndLayer());
    registry.add("saturationBlendKernel", pointKernel<ModeBlend<blend::saturation>>, onFrameAndLayer());
    registry.add("colorBlendKernel", pointKernel<ModeBlend<blend::color>>, onFrameAndLayer());
    registry.add("luminosityBlendKernel", pointKernel<ModeBlend<blend::luminosity>>, onFrameAndLayer());
    // Compositing.
    registry.add("normalBlendKernel", pointKernel<ModeBlend<normalMode>>, onFrameAndLayer());
    registry.add("sourceOverBlendKernel", pointKernel<SourceOverBlend>, onFrameAndLayer());
    registry.add("alphaBlendKernel", pointKernel<AlphaBlend>, reads({0, 1, 2, 3, 4, 5, 6, 7}, {{0, arg::float1}}));
    registry.add("dissolveBlendKernel", pointKernel<DissolveBlend>, onFrameAndLayer({{0, arg::float1}}));
    registry.add("maskBlendKernel", pointKernel<MaskBlend>, onFrameAndLayer());
}

}  // namespace shaders
