// Effects that no filter code offers and no screen makes: ready for any
// owner of a FilterRenderer, pixel buffers only (the texture path renders
// nothing). The first four bind parameters of their own; the last four
// bind the Willow look's six images (textures 2 to 7) and `intensity`
// (buffer 0), which their kernels take as their strength and otherwise
// leave unread. Rows of effect_filter_table.cpp on ComputeFilter.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/film_effects/effect_filter_table.h"

namespace quorin {

// The Kuwahara filter: each pixel the mean of whichever of its four
// quadrants varies least, `radius` pixels (3) each way; a painted look with
// sharp edges. Buffer 0: `radius` as an 8-byte integer.
class KuwaharaFilter : public ComputeFilter {
public:
    KuwaharaFilter() : ComputeFilter(effect_filters::kuwahara) {}
    Parameter<std::int64_t> radius = parameter<std::int64_t>("radius");
};

// A 3 x 3 convolution of the colour. Column 0 of `convolution` weighs the
// row above the pixel, column 1 its own row, column 2 the row below, each
// from left to right; bound whole at buffer 0. Starts with the pixel
// itself as the only weight (the picture unchanged).
class Convolution3x3Filter : public ComputeFilter {
public:
    Convolution3x3Filter() : ComputeFilter(effect_filters::convolution3x3) {}
    Parameter<Float3x3> convolution = parameter<Float3x3>("convolution");

    static Float3x3 unchanged() { return effect_filters::unchangedConvolution(); }
};

// Black lines where the Sobel edge times `edgeStrength` (1.0; buffer 0)
// reaches `threshold` (0.25; buffer 1), white elsewhere. `intensity` is
// held, not bound.
class ThresholdSketchFilter : public ComputeFilter {
public:
    ThresholdSketchFilter() : ComputeFilter(effect_filters::thresholdSketch) {}
    Parameter<float> edgeStrength = parameter<float>("edgeStrength");
};

// Makes pixels close in chroma to `colorToReplace` (green) transparent:
// within `thresholdSensitivity` (0.4) fully, fading out over `smoothing`
// (0.1) beyond it. Buffers 0 to 2.
class ChromaKeyFilter : public ComputeFilter {
public:
    ChromaKeyFilter() : ComputeFilter(effect_filters::chromaKey) {}
    Parameter<float> thresholdSensitivity = parameter<float>("thresholdSensitivity");
    Parameter<float> smoothing = parameter<float>("smoothing");
    Parameter<QuorinMetalColor> colorToReplace = parameter<QuorinMetalColor>("colorToReplace");
};

// A miniature look: a sharp band across the middle, blur growing above
// and below it, up to 8 pixels per unit of `intensity`.
class TiltShiftFilter : public ComputeFilter {
public:
    TiltShiftFilter() : ComputeFilter(effect_filters::tiltShift) {}
};

// Each channel the maximum over a square of radius `intensity` pixels.
class RGBADilationFilter : public ComputeFilter {
public:
    RGBADilationFilter() : ComputeFilter(effect_filters::rgbaDilation) {}
};

// Each channel the minimum over a square of radius `intensity` pixels.
class ErosionFilter : public ComputeFilter {
public:
    ErosionFilter() : ComputeFilter(effect_filters::erosion) {}
};

// Sharpening by `intensity` against a 5 x 5 blur of the neighbourhood.
class UnsharpMaskFilter : public ComputeFilter {
public:
    UnsharpMaskFilter() : ComputeFilter(effect_filters::unsharpMask) {}
};

}  // namespace quorin
