// The layer blends of the framework, made by no screen: a second picture
// laid over each frame with a blend mode, pixel buffers only. Unless a
// class says otherwise the layer is the bundle image "willowMap" (read and
// decoded at every render, stretched over the frame) and no parameter is
// bound. Each is one row of adjustment_filter_table.cpp on ComputeFilter;
// the kernels are in shaders/layer_blend_kernels.cpp.
#pragma once

#include "filters/core/adjustment_filter_table.h"
#include "filters/core/compute_filter.h"

namespace quorin {

// --- Separable modes.

// The frame times the layer.
class MultiplyBlendFilter : public ComputeFilter {
public:
    MultiplyBlendFilter() : ComputeFilter(adjustment_filters::multiplyBlend) {}
};

// The inverse of the inverses multiplied: lightens.
class ScreenBlendFilter : public ComputeFilter {
public:
    ScreenBlendFilter() : ComputeFilter(adjustment_filters::screenBlend) {}
};

// Multiply in the frame's shadows, screen in its highlights.
class OverlayBlendFilter : public ComputeFilter {
public:
    OverlayBlendFilter() : ComputeFilter(adjustment_filters::overlayBlend) {}
};

// The darker of frame and layer, per channel; its layer is the frame
// itself (bound at texture 2 as well as 1), so it reads no image.
class DarkenBlendFilter : public ComputeFilter {
public:
    DarkenBlendFilter() : ComputeFilter(adjustment_filters::darkenBlend) {}

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) override;
};

// The lighter of frame and layer, per channel.
class LightenBlendFilter : public ComputeFilter {
public:
    LightenBlendFilter() : ComputeFilter(adjustment_filters::lightenBlend) {}
};

// The frame brightened by the layer.
class ColorDodgeBlendFilter : public ComputeFilter {
public:
    ColorDodgeBlendFilter() : ComputeFilter(adjustment_filters::colorDodgeBlend) {}
};

// The frame darkened by the layer.
class ColorBurnBlendFilter : public ComputeFilter {
public:
    ColorBurnBlendFilter() : ComputeFilter(adjustment_filters::colorBurnBlend) {}
};

// Overlay with the layer's tones deciding.
class HardLightBlendFilter : public ComputeFilter {
public:
    HardLightBlendFilter() : ComputeFilter(adjustment_filters::hardLightBlend) {}
};

// A gentle overlay.
class SoftLightBlendFilter : public ComputeFilter {
public:
    SoftLightBlendFilter() : ComputeFilter(adjustment_filters::softLightBlend) {}
};

// The difference of frame and layer.
class DifferenceBlendFilter : public ComputeFilter {
public:
    DifferenceBlendFilter() : ComputeFilter(adjustment_filters::differenceBlend) {}
};

// A softer difference.
class ExclusionBlendFilter : public ComputeFilter {
public:
    ExclusionBlendFilter() : ComputeFilter(adjustment_filters::exclusionBlend) {}
};

// The sum of frame and layer less white.
class LinearBurnBlendFilter : public ComputeFilter {
public:
    LinearBurnBlendFilter() : ComputeFilter(adjustment_filters::linearBurnBlend) {}
};

// --- Arithmetic, component and compositing modes.

// The layer "sierraMap" added to the frame, scaled by `intensity`
// (buffer 0).
class AddBlendFilter : public ComputeFilter {
public:
    AddBlendFilter() : ComputeFilter(adjustment_filters::addBlend) {}
};

// The layer taken from the frame.
class SubtractBlendFilter : public ComputeFilter {
public:
    SubtractBlendFilter() : ComputeFilter(adjustment_filters::subtractBlend) {}
};

// The frame divided by the layer.
class DivideBlendFilter : public ComputeFilter {
public:
    DivideBlendFilter() : ComputeFilter(adjustment_filters::divideBlend) {}
};

// The layer's hue with the frame's saturation and luminance. It binds no
// layer, so the frame passes as it is unless a layer is bound at texture 2.
class HueBlendFilter : public ComputeFilter {
public:
    HueBlendFilter() : ComputeFilter(adjustment_filters::hueBlend) {}
};

// The frame's hue and luminance with the layer's saturation.
class SaturationBlendFilter : public ComputeFilter {
public:
    SaturationBlendFilter() : ComputeFilter(adjustment_filters::saturationBlend) {}
};

// The layer's hue and saturation with the frame's luminance.
class ColorBlendFilter : public ComputeFilter {
public:
    ColorBlendFilter() : ComputeFilter(adjustment_filters::colorBlend) {}
};

// The frame's hue and saturation with the layer's luminance.
class LuminosityBlendFilter : public ComputeFilter {
public:
    LuminosityBlendFilter() : ComputeFilter(adjustment_filters::luminosityBlend) {}
};

// The layer over the frame by its coverage, the frame's alpha kept.
class NormalBlendFilter : public ComputeFilter {
public:
    NormalBlendFilter() : ComputeFilter(adjustment_filters::normalBlend) {}
};

// The layer composited over the frame, alpha included.
class SourceOverBlendFilter : public ComputeFilter {
public:
    SourceOverBlendFilter() : ComputeFilter(adjustment_filters::sourceOverBlend) {}
};

// Six layers ("willowMap", "borderTexture", "glowField", "overlayMap81",
// "willowSoftLight100", "willowVignette" at textures 2 to 7) laid over the
// frame in order, each by its own alpha times `intensity` (buffer 0).
class AlphaBlendFilter : public ComputeFilter {
public:
    AlphaBlendFilter() : ComputeFilter(adjustment_filters::alphaBlend) {}
};

// The frame mixed with the layer by `intensity` (buffer 0; 0 the frame).
class DissolveBlendFilter : public ComputeFilter {
public:
    DissolveBlendFilter() : ComputeFilter(adjustment_filters::dissolveBlend) {}
};

// The frame's alpha multiplied by the layer's luminance.
class MaskBlendFilter : public ComputeFilter {
public:
    MaskBlendFilter() : ComputeFilter(adjustment_filters::maskBlend) {}
};

}  // namespace quorin
