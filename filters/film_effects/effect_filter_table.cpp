#include "filters/core/adjustment_filter_table.h"
#include "filters/film_effects/effect_filter_table.h"

namespace quorin::effect_filters {

using adjustment_filters::willowImages;

// --- Single-kernel effects. What each bound value means is told at its
// kernel; fields a row declares but does not bind are held for their
// owners and reach no kernel. The ranges of `intensity` and `threshold`
// are the photo editor's rulers for the effect (the first ruler sets
// `intensity`, the second `threshold`); an effect it gives no ruler of its
// own has its common one, 0 to 10 by 0.05.

namespace {
constexpr ParameterRange commonRuler{0.0f, 10.0f, 0.05f};
}  // namespace

const FilterDescription toon{
    .className = "ToonFilter",
    .kernel = "toonKernel",
    .threshold = 10.0f,  // colour levels
    .thresholdRange = {0.0f, 20.0f, 0.1f},
    .buffers = {"intensity", "threshold"},  // edge threshold, levels
};

const FilterDescription pixellate{.className = "PixellateFilter",
                                  .kernel = "pixellateKernel",
                                  .intensity = 0.05f,  // cell size / width
                                  .intensityRange = {0.001f, 1.0f, 0.001f}};

const FilterDescription posterize{
    .className = "PosterizeFilter", .kernel = "posterizeKernel", .intensityRange = {0.0f, 20.0f, 1.0f}};  // levels

const FilterDescription sketch{
    .className = "SketchFilter", .kernel = "sketchKernel", .intensityRange = commonRuler};  // edge strength

const FilterDescription zoomBlur{
    .className = "ZoomBlurFilter",
    .kernel = "zoomBlurKernel",
    .intensityRange = commonRuler,
    .parameters = {{"blurSize", 0.0f, commonRuler}, {"blurCenter", QuorinMetalPosition::center}},
    .buffers = {"intensity", "blurCenter"},  // size, centre
};

const FilterDescription motionBlur{
    .className = "MotionBlurFilter",
    .kernel = "motionBlurKernel",
    .intensityRange = {0.0f, 30.0f, 1.0f},
    .thresholdRange = {0.0f, 360.0f, 1.0f},
    .parameters = {{"blurSize", 0.0f, {0.0f, 30.0f, 1.0f}}, {"blurAngle", 0.0f, {0.0f, 360.0f, 1.0f}}},
    .buffers = {"intensity", "threshold"},  // length in pixels, direction in degrees
};

const FilterDescription sharpen{
    .className = "SharpenFilter", .kernel = "sharpenKernel", .intensityRange = commonRuler};  // sharpness

const FilterDescription swirl{
    .className = "SwirlFilter",
    .kernel = "swirlKernel",
    .intensityRange = {0.0f, 5.0f, 0.1f},
    .thresholdRange = {0.0f, 10.0f, 0.1f},
    .parameters = {{"center", QuorinMetalPosition::center},
                   {"radius", 0.5f, {0.0f, 10.0f, 0.1f}},
                   {"angle", 1.0f, {0.0f, 5.0f, 0.1f}}},
    .buffers = {"center", "threshold", "intensity"},  // centre, radius, twist
};

const FilterDescription sobelEdgeDetection{
    .className = "SobelEdgeDetectionFilter",
    .kernel = "sobelEdgeDetectionKernel",
    .intensityRange = commonRuler,
    .parameters = {{"edgeStrength", 1.0f, commonRuler}},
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
    .intensityRange = {0.0f, 1.0f, 0.1f},
    .threshold = 0.9f,
    .parameters = {{"fractionalWidth", 0.5f}, {"dotScaling", 0.9f}},
    .buffers = {"intensity", "threshold"},  // cell size / width, dot diameter / cell
};

const FilterDescription halftone{
    .className = "HalftoneFilter",
    .kernel = "halftoneKernel",
    .intensityRange = {0.0f, 1.0f, 0.001f},
    .parameters = {{"fractionalWidth", 0.0f, {0.0f, 1.0f, 0.001f}}},
    .buffers = {"intensity"},  // screen cell size / width
};

const FilterDescription crosshatch{
    .className = "CrosshatchFilter",
    .kernel = "crosshatchKernel",
    .intensity = 0.03f,
    .intensityRange = {0.001f, 1.0f, 0.001f},
    .threshold = 0.003f,
    .thresholdRange = {0.0f, 1.0f, 0.001f},
    .parameters = {{"crosshatchSpacing", 0.03f, {0.001f, 1.0f, 0.001f}}, {"lineWidth", 0.003f, {0.0f, 1.0f, 0.001f}}},
    .buffers = {"intensity", "threshold"},  // spacing / width, line width / width
};

// --- Skin smoothing.

// `_stepOffset` is (stepOffsetX, stepOffsetY), set at every render: the
// pixels between taps along each axis (BilateralBlurFilter).
const FilterDescription bilateralBlur{
    .className = "BilateralBlurFilter",
    .kernel = "bilateralBlurKernel",
    .intensity = 4.0f,  // spread of the spatial weights, in taps
    .intensityRange = {0.1f, 10.0f, 1.0f},
    .threshold = 4.0f,  // taps on each side
    .thresholdRange = {0.0f, 10.0f, 1.0f},
    .parameters = {{"distanceNormalizationFactor", 8.0f, {0.5f, 20.0f, 0.5f}},
                   {"stepOffsetX", 4.0f, {0.0f, 10.0f, 1.0f}},
                   {"stepOffsetY", 4.0f, {0.0f, 10.0f, 1.0f}},
                   {"_stepOffset", QuorinMetalSize{4.0f, 4.0f}, {0.0f, 10.0f, 1.0f}}},
    .buffers = {"distanceNormalizationFactor", "intensity", "threshold", "_stepOffset"},
};

// The smoothed frame, its edges and the original are the class's own
// passes' (textures 1 to 3).
const FilterDescription beauty{.className = "BeautyFilter",
                               .kernel = "beautyCombinationKernel",
                               .intensityRange = {-5.0f, 5.0f, 0.05f},  // strength; negative sharpens
                               .classTextures = 2};

// --- Unlisted effects: pixel buffers only. The first four bind their own
// parameters; the last four bind the Willow look's images and strength.

const FilterDescription kuwahara{
    .className = "KuwaharaFilter",
    .kernel = "kuwaharaKernel",
    .parameters = {{"radius", std::int64_t{3}, {1.0f, 20.0f, 1.0f}}},
    .buffers = {"radius"},
    .texturePath = false,
};

Float3x3 unchangedConvolution() {
    Float3x3 m;
    m.at(1, 1) = 1.0f;
    return m;
}

const FilterDescription convolution3x3{
    .className = "Convolution3x3Filter",
    .kernel = "convolution3x3Kernel",
    .parameters = {{"convolution", unchangedConvolution(), {-8.0f, 8.0f, 0.01f}}},
    .buffers = {"convolution"},
    .texturePath = false,
};

const FilterDescription thresholdSketch{
    .className = "ThresholdSketchFilter",
    .kernel = "thresholdSketchKernel",
    .threshold = 0.25f,
    .parameters = {{"edgeStrength", 1.0f, commonRuler}},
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

namespace {
FilterDescription willowEffectRow(std::string_view className, std::string_view kernel) {
    return {.className = className,
            .kernel = kernel,
            .intensityRange = commonRuler,
            .images = willowImages(),
            .texturePath = false};
}
}  // namespace

const FilterDescription tiltShift = willowEffectRow("TiltShiftFilter", "tiltShiftKernel");
const FilterDescription rgbaDilation = willowEffectRow("RGBADilationFilter", "rgbaDilationKernel");
const FilterDescription erosion = willowEffectRow("ErosionFilter", "erosionKernel");
const FilterDescription unsharpMask = willowEffectRow("UnsharpMaskFilter", "unsharpMaskKernel");

const std::vector<const FilterDescription*>& all() {
    static const std::vector<const FilterDescription*> rows{
        &toon,       &pixellate,    &posterize,       &sketch,   &zoomBlur,  &motionBlur,   &sharpen, &swirl,
        &sobelEdgeDetection, &polarPixellate, &polkaDot, &halftone, &crosshatch, &bilateralBlur, &beauty,
        &kuwahara,   &convolution3x3, &thresholdSketch, &chromaKey, &tiltShift, &rgbaDilation, &erosion,
        &unsharpMask};
    return rows;
}

}  // namespace quorin::effect_filters
