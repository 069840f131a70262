// Tone adjustments of the framework, made by no screen: brightness, gamma,
// exposure, contrast, fade, highlights, shadows, levels, highlights and
// shadows together, their tints, and haze removal. Each is one row of
// adjustment_filter_table.cpp on ComputeFilter; the kernels are in
// shaders/adjustment_kernels.cpp. The single-strength filters take
// `intensity`; the others take their own parameters, bound in declaration
// order from buffer 0, and render pixel buffers only.
#pragma once

#include "filters/core/adjustment_filter_table.h"
#include "filters/core/compute_filter.h"

namespace quorin {

// A filter whose bundle images are bound on the texture path only; its
// pixel-buffer path reads no file.
class TexturePathImagesFilter : public ComputeFilter {
public:
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override;

protected:
    using ComputeFilter::ComputeFilter;
    std::vector<BundleImage> imagesForRender() const override;

private:
    bool renderingTexture_ = false;
};

// `intensity`: added to every channel (0 unchanged).
class BrightnessFilter : public ComputeFilter {
public:
    BrightnessFilter() : ComputeFilter(adjustment_filters::brightness) {}
};

// `intensity`: the gamma exponent (1 unchanged).
class GammaFilter : public ComputeFilter {
public:
    GammaFilter() : ComputeFilter(adjustment_filters::gamma) {}
};

// `intensity`: exposure in stops (0 unchanged).
class ExposureFilter : public ComputeFilter {
public:
    ExposureFilter() : ComputeFilter(adjustment_filters::exposure) {}
};

// `intensity`: contrast around mid grey (1 unchanged).
class ContrastFilter : public ComputeFilter {
public:
    ContrastFilter() : ComputeFilter(adjustment_filters::contrast) {}
};

// `intensity`: how far towards a faded print (0 unchanged, 1 fully).
class FadeFilter : public ComputeFilter {
public:
    FadeFilter() : ComputeFilter(adjustment_filters::fade) {}
};

// `intensity`: the level of the highlights (1 unchanged). On the texture
// path the highlights also take the tone curve of "willowMap".
class HighlightFilter : public TexturePathImagesFilter {
public:
    HighlightFilter() : TexturePathImagesFilter(adjustment_filters::highlight) {}
};

// `intensity`: the level of the shadows (1 unchanged, above lifts). On the
// texture path the shadows also take the tone curve of "willowMap".
class ShadowsFilter : public TexturePathImagesFilter {
public:
    ShadowsFilter() : TexturePathImagesFilter(adjustment_filters::shadows) {}
};

// Input black point, midtone gamma and white point, and the output range,
// per channel (alpha unused). Buffers 0 to 4 in that order.
class LevelsFilter : public ComputeFilter {
public:
    LevelsFilter() : ComputeFilter(adjustment_filters::levels) {}
    Parameter<QuorinMetalColor> minimum = parameter<QuorinMetalColor>("minimum");
    Parameter<QuorinMetalColor> middle = parameter<QuorinMetalColor>("middle");
    Parameter<QuorinMetalColor> maximum = parameter<QuorinMetalColor>("maximum");
    Parameter<QuorinMetalColor> minOutput = parameter<QuorinMetalColor>("minOutput");
    Parameter<QuorinMetalColor> maxOutput = parameter<QuorinMetalColor>("maxOutput");
};

// Shadow lift (0 unchanged, up to 1) and highlight level (1 unchanged,
// down to 0); buffers 0 and 1.
class HighlightShadowFilter : public ComputeFilter {
public:
    HighlightShadowFilter() : ComputeFilter(adjustment_filters::highlightShadow) {}
    Parameter<float> shadows = parameter<float>("shadows");
    Parameter<float> highlights = parameter<float>("highlights");
};

// A tint for the shadows and one for the highlights, each with its
// strength (0 none); buffers 0 to 3.
class HighlightShadowTintFilter : public ComputeFilter {
public:
    HighlightShadowTintFilter() : ComputeFilter(adjustment_filters::highlightShadowTint) {}
    Parameter<QuorinMetalColor> shadowTintColor = parameter<QuorinMetalColor>("shadowTintColor");
    Parameter<float> shadowTintIntensity = parameter<float>("shadowTintIntensity");
    Parameter<QuorinMetalColor> highlightTintColor = parameter<QuorinMetalColor>("highlightTintColor");
    Parameter<float> highlightTintIntensity = parameter<float>("highlightTintIntensity");
};

// Removes a white haze: `distance` its strength at the top, growing by
// `slope` down the picture; buffers 0 and 1.
class HazeFilter : public ComputeFilter {
public:
    HazeFilter() : ComputeFilter(adjustment_filters::haze) {}
    Parameter<float> distance = parameter<float>("distance");
    Parameter<float> slope = parameter<float>("slope");
};

}  // namespace quorin
