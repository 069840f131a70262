// The descriptions of the effect filters, one row each: the single-kernel
// effects, the smoothing and combining passes of skin smoothing, and the
// effects no filter code offers. The classes that serve them are in
// effect_filters.h, beauty_filter.h and unlisted_effect_filters.h; the
// kernels are in shaders/ (edge, smoothing and stylise families).
#pragma once

#include <vector>

#include "filters/core/filter_description.h"

namespace quorin::effect_filters {

// Single-kernel effects.
extern const FilterDescription toon, pixellate, posterize, sketch, zoomBlur, motionBlur, sharpen, swirl,
    sobelEdgeDetection, polarPixellate, polkaDot, halftone, crosshatch;

// Skin smoothing: the edge-preserving smoothing pass and the combining pass.
extern const FilterDescription bilateralBlur, beauty;

// Effects offered by no filter code.
extern const FilterDescription kuwahara, convolution3x3, thresholdSketch, chromaKey, tiltShift, rgbaDilation, erosion,
    unsharpMask;

// The convolution that leaves the picture as it is: the pixel itself as
// the only weight.
Float3x3 unchangedConvolution();

// Every row above, for checks over the whole table.
const std::vector<const FilterDescription*>& all();

}  // namespace quorin::effect_filters
