#include "filters/core/adjustment_filter_table.h"
#include "filters/film_effects/effect_filter_table.h"

namespace quorin::effect_filters {

using adjustment_filters::willowImages;

// --- Single-kernel effects. What each bound value means is told at its
// kernel; fields a row declares but does not bind are held for their
// owners and reach no kernel.

const FilterDescription toon{
    .className = "ToonFilter",
    .kernel = "toonKernel",
    .threshold = 10.0f,                   // colour levels
    .buffers = {"intensity", "threshold"},  // edge threshold, levels
};

const FilterDescription pixellate{
    .className = "PixellateFilter", .kernel = "pixellateKernel", .intensity = 0.05f};  // cell size / width

const FilterDescription posterize{.className = "PosterizeFilter", .kernel = "posterizeKernel"};  // levels

const FilterDescription sketch{.className = "SketchFilter", .kernel = "sketchKernel"};  // edge strength

const FilterDescription zoomBlur{
    .className = "ZoomBlurFilter",
    .kernel = "zoomBlurKernel",
    .parameters = {{"blurSize", 0.0f}, {"blurCenter", QuorinMetalPosition::center}},
    .buffers = {"intensity", "blurCenter"},  // size, centre
};

const FilterDescription motionBlur{
    .className = "MotionBlurFilter",
    .kernel = "motionBlurKernel",
    .parameters = {{"blurSize", 0.0f}, {"blurAngle", 0.0f}},
    .buffers = {"intensity", "threshold"},  // length in pixels, direction in degrees
};

const FilterDescription sharpen{.className = "SharpenFilter", .kernel = "sharpenKernel"};  // sharpness

const FilterDescription swirl{
    .className = "SwirlFilter",
    .kernel = "swirlKernel",
    .parameters = {{"center", QuorinMetalPosition::center}, {"radius", 0.5f}, {"angle", 1.0f}},
    .buffers = {"center", "threshold", "intensity"},  // centre, radius, twist
};

const FilterDescription sobelEdgeDetection{
    .className = "SobelEdgeDetectionFilter",
    .kernel = "sobelEdgeDetectionKernel",
    .parameters = {{"edgeStrength", 1.0f}},
    .buffers = {"intensity"},  // edge strength
};

// `_cellSize` is (intensity, intensity), set at every render: the radial
// and angular cell size as one 8-byte value (PolarPixellateFilter).
const FilterDescription polarPixellate{
    .className = "PolarPixellateFilter",
    .kernel = "polarPixellateKernel",
    .parameters = {{"pixelSize", QuorinMetalSize{0.05f, 0.05f}},
                   {"center", QuorinMetalPosition::center},
                   {"_cellSize", QuorinMetalSize{1.0f, 1.0f}}},
    .buffers = {"_cellSize", "center"},
};

const FilterDescription polkaDot{
    .className = "PolkaDotFilter",
    .kernel = "polkaDotKernel",
    .intensity = 0.5f,
    .threshold = 0.9f,
    .parameters = {{"fractionalWidth", 0.5f}, {"dotScaling", 0.9f}},
    .buffers = {"intensity", "threshold"},  // cell size / width, dot diameter / cell
};

const FilterDescription halftone{
    .className = "HalftoneFilter",
    .kernel = "halftoneKernel",
    .parameters = {{"fractionalWidth", 0.0f}},
    .buffers = {"intensity"},  // screen cell size / width
};

const FilterDescription crosshatch{
    .className = "CrosshatchFilter",
    .kernel = "crosshatchKernel",
    .intensity = 0.03f,
    .threshold = 0.003f,
    .parameters = {{"crosshatchSpacing", 0.03f}, {"lineWidth", 0.003f}},
    .buffers = {"intensity", "threshold"},  // spacing / width, line width / width
};

// --- Skin smoothing.

// `_stepOffset` is (stepOffsetX, stepOffsetY), set at every render: the
// pixels between taps along each axis (BilateralBlurFilter).
const FilterDescription bilateralBlur{
    .className = "BilateralBlurFilter",
    .kernel = "bilateralBlurKernel",
    .intensity = 4.0f,  // spread of the spatial weights, in taps
    .threshold = 4.0f,  // taps on each side
    .parameters = {{"distanceNormalizationFactor", 8.0f},
                   {"stepOffsetX", 4.0f},
                   {"stepOffsetY", 4.0f},
                   {"_stepOffset", QuorinMetalSize{4.0f, 4.0f}}},
    .buffers = {"distanceNormalizationFactor", "intensity", "threshold", "_stepOffset"},
};

const FilterDescription beauty{.className = "BeautyFilter", .kernel = "beautyCombinationKernel"};  // strength

// --- Unlisted effects: pixel buffers only. The first four bind their own
// parameters; the last four bind the Willow look's images and strength.

const FilterDescription kuwahara{
    .className = "KuwaharaFilter",
    .kernel = "kuwaharaKernel",
    .parameters = {{"radius", std::int64_t{3}}},
    .buffers = {"radius"},
    .texturePath = false,
};

// Its matrix is bound by the class (Convolution3x3Filter): 48 bytes.
const FilterDescription convolution3x3{
    .className = "Convolution3x3Filter", .kernel = "convolution3x3Kernel", .buffers = {}, .texturePath = false};

const FilterDescription thresholdSketch{
    .className = "ThresholdSketchFilter",
    .kernel = "thresholdSketchKernel",
    .threshold = 0.25f,
    .parameters = {{"edgeStrength", 1.0f}},
    .buffers = {"edgeStrength", "threshold"},
    .texturePath = false,
};

const FilterDescription chromaKey{
    .className = "ChromaKeyFilter",
    .kernel = "chromaKeyKernel",
    .parameters = {{"thresholdSensitivity", 0.4f}, {"smoothing", 0.1f}, {"colorToReplace", metal_color::green}},
    .buffers = {"thresholdSensitivity", "smoothing", "colorToReplace"},
    .texturePath = false,
};

const FilterDescription tiltShift{
    .className = "TiltShiftFilter", .kernel = "tiltShiftKernel", .images = willowImages(), .texturePath = false};
const FilterDescription rgbaDilation{
    .className = "RGBADilationFilter", .kernel = "rgbaDilationKernel", .images = willowImages(), .texturePath = false};
const FilterDescription erosion{
    .className = "ErosionFilter", .kernel = "erosionKernel", .images = willowImages(), .texturePath = false};
const FilterDescription unsharpMask{
    .className = "UnsharpMaskFilter", .kernel = "unsharpMaskKernel", .images = willowImages(), .texturePath = false};

const std::vector<const FilterDescription*>& all() {
    static const std::vector<const FilterDescription*> rows{
        &toon,       &pixellate,    &posterize,       &sketch,   &zoomBlur,  &motionBlur,   &sharpen, &swirl,
        &sobelEdgeDetection, &polarPixellate, &polkaDot, &halftone, &crosshatch, &bilateralBlur, &beauty,
        &kuwahara,   &convolution3x3, &thresholdSketch, &chromaKey, &tiltShift, &rgbaDilation, &erosion,
        &unsharpMask};
    return rows;
}

}  // namespace quorin::effect_filters
