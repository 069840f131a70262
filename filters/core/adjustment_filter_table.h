// The descriptions of the framework's library filters that no screen
// makes: tone adjustments, colour adjustments and layer blends, one row
// each. The classes that serve them are in tone_filters.h,
// color_filters.h and blend_filters.h.
#pragma once

#include <vector>

#include "filters/core/filter_description.h"

namespace quorin::adjustment_filters {

// Tone.
extern const FilterDescription brightness, gamma, exposure, contrast, fade;
extern const FilterDescription highlight, shadows;  // the curve image on the texture path only
extern const FilterDescription levels, highlightShadow, highlightShadowTint, haze;

// Colour.
extern const FilterDescription saturation, vibrance, hue, temperature, whiteBalance, rgba, falseColor, colorMatrix,
    lookup, rotate, luminance, luminanceThreshold;

// Separable blends.
extern const FilterDescription multiplyBlend, screenBlend, overlayBlend, darkenBlend, lightenBlend, colorDodgeBlend,
    colorBurnBlend, hardLightBlend, softLightBlend, differenceBlend, exclusionBlend, linearBurnBlend;
// Arithmetic, component and compositing blends.
extern const FilterDescription addBlend, subtractBlend, divideBlend, hueBlend, saturationBlend, colorBlend,
    luminosityBlend, normalBlend, sourceOverBlend, alphaBlend, dissolveBlend, maskBlend;

// The image the blends lay over the frame, the lookup filter's table and
// the highlight and shadow filters' tone curve.
inline constexpr BundleImage willowMap{"willowMap"};
// The images of the Willow family in binding order: "willowMap" and the
// overlays laid over it. The alpha blend lays all six over the frame.
const std::vector<BundleImage>& willowImages();

// Every row above, for checks over the whole table.
const std::vector<const FilterDescription*>& all();

}  // namespace quorin::adjustment_filters
