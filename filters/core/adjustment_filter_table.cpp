/*
 * Holds the constant descriptions from which the tone, colour and blend filters are built, one row
 * per filter class. A row names the kernel and gives the strength, the parameters, the values
 * handed to the kernel as buffers and the images bound as layers or tables; a filter class passes
 * its row to ComputeFilter. Fields a row leaves out take FilterDescription's own defaults, so
 * changing those defaults changes many rows at once. The rows are namespace-scope objects, so
 * initialisers of such objects in other source files cannot count on them being ready.
 */
#include "filters/core/adjustment_filter_table.h"

namespace quorin::adjustment_filters {

// The list is a function-local static, built on the first call, so it is ready when alphaBlend's
// initialiser below asks for it and for callers elsewhere at any time. The order matters: the
// images take textures 2 to 7 one after another.
const std::vector<BundleImage>& willowImages() {
    static const std::vector<BundleImage> images{willowMap,        {"borderTexture"},      {"glowField"},
                                                 {"overlayMap81"}, {"willowSoftLight100"}, {"willowVignette"}};
    return images;
}

namespace {
// A blend: the layer at texture 2, no parameter bound, pixel buffers only.
FilterDescription blendRow(std::string_view className, std::string_view kernel) {
    // The empty buffer list has to be written out: leaving the field off would bring back the
    // default, which binds the strength. Designated initialisers must also follow the order in
    // which FilterDescription declares its members, here and in every row below.
    return {.className = className, .kernel = kernel, .buffers = {}, .images = {willowMap}, .texturePath = false};
}
}  // namespace

// --- Tone. The strengths' defaults leave the picture as it is, except
// fade's (a full fade).

// The strengths' ranges are the photo editor's for the tools of the same
// names.
const FilterDescription brightness{.className = "BrightnessFilter",
                                   .kernel = "brightnessKernel",
                                   .intensity = 0.0f,  // added to each channel
                                   .intensityRange = {-1.0f, 1.0f, 0.01f}};
// At an exponent of 2 a channel of 0.5 becomes 0.25, and at 0.5 a channel of 0.25 becomes 0.5. The
// row sets no strength and so starts at the shared default, while brightness and exposure set 0
// because they add or count stops.
const FilterDescription gamma{
    .className = "GammaFilter", .kernel = "gammaKernel", .intensityRange = {0.0f, 3.0f, 0.05f}};  // the exponent
// Each stop doubles or halves the light: a channel of 0.25 becomes 0.5 at 1 and 0.125 at -1.
const FilterDescription exposure{.className = "ExposureFilter",
                                 .kernel = "exposureKernel",
                                 .intensity = 0.0f,  // stops
                                 .intensityRange = {-8.0f, 8.0f, 0.01f}};
const FilterDescription contrast{
    .className = "ContrastFilter", .kernel = "contrastKernel", .intensityRange = {-1.0f, 5.0f, 0.01f}};
// The strength comes from the shared default, which for this kernel is the full effect, so code
// that wants an unfaded picture has to set it.
const FilterDescription fade{.className = "FadeFilter", .kernel = "fadeKernel", .intensityRange = {-5.0f, 5.0f, 0.01f}};
// Levels of the highlights and of the shadows (1 unchanged); the colour table
// is bound on the texture path only (TexturePathImagesFilter).
const FilterDescription highlight{.className = "HighlightFilter",
                                  .kernel = "highlightKernel",
                                  .intensityRange = {-10.0f, 10.0f, 0.1f},
                                  .images = {willowMap}};
// Twin of the highlight row, with the same range and table image. Turning the texture path off, as
// many rows do, would leave that image unused.
const FilterDescription shadows{.className = "ShadowsFilter",
                                .kernel = "shadowsKernel",
                                .intensityRange = {-10.0f, 10.0f, 0.1f},
                                .images = {willowMap}};

// The strength is missing from the buffers, so only the five colours reach the kernel. By default
// black maps to black and white to white with a midtone gamma of 1. Each name in the buffers must
// match a parameter name, so rename both together.
const FilterDescription levels{
    .className = "LevelsFilter",
    .kernel = "levelsKernel",
    .parameters = {{"minimum", metal_color::black},
                   {"middle", metal_color::white, {0.0f, 3.0f, 0.01f}},  // the midtone gamma per channel: 1 unchanged
                   {"maximum", metal_color::white},
                   {"minOutput", metal_color::black},
                   {"maxOutput", metal_color::white}},
    .buffers = {"minimum", "middle", "maximum", "minOutput", "maxOutput"},
    .texturePath = false,
};

// The two defaults sit at opposite ends, 0 for the shadows and 1 for the highlights, so a reset
// must not give both the same number.
const FilterDescription highlightShadow{
    .className = "HighlightShadowFilter",
    .kernel = "highlightShadowKernel",
    .parameters = {{"shadows", 0.0f}, {"highlights", 1.0f}},
    .buffers = {"shadows", "highlights"},
    .texturePath = false,
};

// Red and blue are only starting colours: both tint intensities begin at 0, so no tint shows until
// one of them is raised.
const FilterDescription highlightShadowTint{
    .className = "HighlightShadowTintFilter",
    .kernel = "highlightShadowTintKernel",
    .parameters = {{"shadowTintColor", metal_color::red},
                   {"shadowTintIntensity", 0.0f},
                   {"highlightTintColor", metal_color::blue},
                   {"highlightTintIntensity", 0.0f}},
    .buffers = {"shadowTintColor", "shadowTintIntensity", "highlightTintColor", "highlightTintIntensity"},
    .texturePath = false,
};

// Distance starts at 0.2 while slope starts at 0, so setting both to zero is not the same as
// restoring the defaults.
const FilterDescription haze{
    .className = "HazeFilter",
    .kernel = "hazeKernel",
    .parameters = {{"distance", 0.2f, {-1.5f, 1.5f, 0.01f}}, {"slope", 0.0f, {-1.5f, 1.5f, 0.01f}}},
    .buffers = {"distance", "slope"},
    .texturePath = false,
};

// --- Colour.

const FilterDescription saturation{
    .className = "SaturationFilter", .kernel = "saturationKernel", .intensityRange = {-5.0f, 5.0f, 0.01f}};
// Runs on pixel buffers only, unlike saturation above, which keeps the default for the texture
// path.
const FilterDescription vibrance{.className = "VibranceFilter",
                                 .kernel = "vibranceKernel",
                                 .intensity = 0.0f,
                                 .intensityRange = {-5.0f, 5.0f, 0.01f},
                                 .texturePath = false};
// `_hue` is derived from `hue` (degrees) at every render (HueFilter).
const FilterDescription hue{
    .className = "HueFilter",
    .kernel = "hueKernel",
    .parameters = {{"_hue", 0.0f, {-6.3f, 6.3f, 0.01f}}, {"hue", 0.0f, {0.0f, 360.0f, 1.0f}}},
    .buffers = {"_hue"},
};
// A single strength centred on 0, not the 1000 to 10000 scale that whiteBalance takes for its
// temperature. The two numbers cannot be exchanged.
const FilterDescription temperature{.className = "TemperatureFilter",
                                    .kernel = "temperatureKernel",
                                    .intensity = 0.0f,  // warmth
                                    .intensityRange = {-8.0f, 8.0f, 0.1f}};
// `_temperature` and `_tint` are derived at every render (WhiteBalanceFilter).
const FilterDescription whiteBalance{
    .className = "WhiteBalanceFilter",
    .kernel = "whiteBalanceKernel",
    .parameters = {{"temperature", 5000.0f, {1000.0f, 10000.0f, 100.0f}},
                   {"tint", 0.0f, {-1000.0f, 1000.0f, 10.0f}},
                   {"_temperature", 0.0f, {-2.0f, 2.0f, 0.0001f}},
                   {"_tint", 0.0f, {-10.0f, 10.0f, 0.1f}}},
    .buffers = {"_temperature", "_tint"},
    .texturePath = false,
};
// Every channel starts at 1. The colours may go up to 2, but alpha's range ends at its default, so
// within the range it can only be lowered.
const FilterDescription rgba{
    .className = "RGBAFilter",
    .kernel = "rgbaKernel",
    .parameters = {{"red", 1.0f, {0.0f, 2.0f, 0.01f}},
                   {"green", 1.0f, {0.0f, 2.0f, 0.01f}},
                   {"blue", 1.0f, {0.0f, 2.0f, 0.01f}},
                   {"alpha", 1.0f, {0.0f, 1.0f, 0.01f}}},
    .buffers = {"red", "green", "blue", "alpha"},
    .texturePath = false,
};
// Only the two colours are bound. Setting the filter's strength therefore does not reach the
// kernel and cannot bring back part of the original picture.
const FilterDescription falseColor{
    .className = "FalseColorFilter",
    .kernel = "falseColorKernel",
    .parameters = {{"firstColor", QuorinMetalColor{0.0f, 0.0f, 0.5f, 1.0f}}, {"secondColor", metal_color::red}},
    .buffers = {"firstColor", "secondColor"},
    .texturePath = false,
};
// The one row that lists the strength in its buffers beside a parameter. Because the list is
// written out, it replaces the default, and dropping "intensity" from it would leave the kernel
// without its strength.
const FilterDescription colorMatrix{
    .className = "ColorMatrixFilter",
    .kernel = "colorMatrixKernel",
    .parameters = {{"colorMatrix", Float4x4{}, {-2.0f, 2.0f, 0.01f}}},  // the identity
    .buffers = {"intensity", "colorMatrix"},
    .texturePath = false,
};
// The image here is the colour table, not a layer, although it is the same bundle image the blends
// use. Replacing it changes both.
const FilterDescription lookup{
    .className = "LookupFilter", .kernel = "lookupKernel", .images = {willowMap}, .texturePath = false};
// The range covers a full turn either way in steps of one degree; 0 leaves the picture unturned.
const FilterDescription rotate{.className = "RotateFilter",
                               .kernel = "rotateKernel",
                               .intensity = 0.0f,  // degrees
                               .intensityRange = {-360.0f, 360.0f, 1.0f},
                               .texturePath = false};
// With no buffers bound, the strength has no effect on this filter.
const FilterDescription luminance{
    .className = "LuminanceFilter", .kernel = "luminanceKernel", .buffers = {}, .texturePath = false};
// Unlike luminance above, this row keeps the default buffers, so its strength reaches the kernel.
// It starts at 0.5 and gives no range of its own.
const FilterDescription luminanceThreshold{
    .className = "LuminanceThresholdFilter", .kernel = "luminanceThresholdKernel", .intensity = 0.5f,
    .texturePath = false};

// --- Separable blends.

const FilterDescription multiplyBlend = blendRow("MultiplyBlendFilter", "multiplyBlendKernel");
// With frame and layer both at 0.5, the inverses multiply to 0.25 and the result is 0.75.
const FilterDescription screenBlend = blendRow("ScreenBlendFilter", "screenBlendKernel");
const FilterDescription overlayBlend = blendRow("OverlayBlendFilter", "overlayBlendKernel");
// Its layer is the frame itself (DarkenBlendFilter), no image.
const FilterDescription darkenBlend{.className = "DarkenBlendFilter",
                                    .kernel = "darkenBlendKernel",
                                    .buffers = {},
                                    .classTextures = 1,
                                    .texturePath = false};
const FilterDescription lightenBlend = blendRow("LightenBlendFilter", "lightenBlendKernel");
const FilterDescription colorDodgeBlend = blendRow("ColorDodgeBlendFilter", "colorDodgeBlendKernel");
const FilterDescription colorBurnBlend = blendRow("ColorBurnBlendFilter", "colorBurnBlendKernel");
// Overlay with the roles of frame and layer exchanged. The two rows differ only in their names, so
// pairing one class with the other's kernel would raise no error here.
const FilterDescription hardLightBlend = blendRow("HardLightBlendFilter", "hardLightBlendKernel");
const FilterDescription softLightBlend = blendRow("SoftLightBlendFilter", "softLightBlendKernel");
const FilterDescription differenceBlend = blendRow("DifferenceBlendFilter", "differenceBlendKernel");
const FilterDescription exclusionBlend = blendRow("ExclusionBlendFilter", "exclusionBlendKernel");
// A frame of 0.8 and a layer of 0.6 give 0.8 + 0.6 - 1 = 0.4; a white layer leaves the frame as it
// is.
const FilterDescription linearBurnBlend = blendRow("LinearBurnBlendFilter", "linearBurnBlendKernel");

// --- Arithmetic, component and compositing blends.

const FilterDescription addBlend{.className = "AddBlendFilter",
                                 .kernel = "addBlendKernel",
                                 .images = {{"sierraMap"}},
                                 .texturePath = false};  // `intensity`: how much of the layer
// Not the mirror of addBlend: this one takes "willowMap" instead of "sierraMap" and binds no
// strength, so the whole layer is always subtracted.
const FilterDescription subtractBlend = blendRow("SubtractBlendFilter", "subtractBlendKernel");
const FilterDescription divideBlend = blendRow("DivideBlendFilter", "divideBlendKernel");
// No layer at all: only the output and the frame are bound.
const FilterDescription hueBlend{.className = "HueBlendFilter",
                                 .kernel = "hueBlendKernel",
                                 .buffers = {},
                                 .unboundTextures = {2},
                                 .texturePath = false};
// This row and the two after it do bind a layer, unlike hueBlend, which leaves texture 2 unbound.
const FilterDescription saturationBlend = blendRow("SaturationBlendFilter", "saturationBlendKernel");
const FilterDescription colorBlend = blendRow("ColorBlendFilter", "colorBlendKernel");
const FilterDescription luminosityBlend = blendRow("LuminosityBlendFilter", "luminosityBlendKernel");
const FilterDescription normalBlend = blendRow("NormalBlendFilter", "normalBlendKernel");
// Same row as normalBlend but for the names; the difference lies in the kernels, since this one
// composites alpha too where normalBlend keeps the frame's.
const FilterDescription sourceOverBlend = blendRow("SourceOverBlendFilter", "sourceOverBlendKernel");
// A layer pixel with an alpha of 0.8 covers 0.8 x 0.5 = 0.4 of what lies beneath it. Later images
// go over earlier ones, so reordering willowImages changes the picture.
const FilterDescription alphaBlend{.className = "AlphaBlendFilter",
                                   .kernel = "alphaBlendKernel",
                                   .intensity = 0.5f,  // each layer at half its coverage
                                   .images = willowImages(),
                                   .texturePath = false};
// At 0.5 a frame of 0.2 and a layer of 0.8 meet at 0.5; at 0 the frame is left alone.
const FilterDescription dissolveBlend{.className = "DissolveBlendFilter",
                                      .kernel = "dissolveBlendKernel",
                                      .intensity = 0.5f,  // the mix of frame and layer
                                      .images = {willowMap},
                                      .texturePath = false};
// Works on coverage: a frame alpha of 1 under a layer luminance of 0.25 becomes 0.25.
const FilterDescription maskBlend = blendRow("MaskBlendFilter", "maskBlendKernel");

// The list is kept by hand, so a new row must be added here too, or checks over the whole table
// will pass it by. It holds addresses of the rows above, which last as long as the program, so
// callers must not free them.
const std::vector<const FilterDescription*>& all() {
    static const std::vector<const FilterDescription*> rows{
        &brightness,      &gamma,         &exposure,         &contrast,         &fade,           &highlight,
        &shadows,         &levels,        &highlightShadow,  &highlightShadowTint, &haze,        &saturation,
        &vibrance,        &hue,           &temperature,      &whiteBalance,     &rgba,           &falseColor,
        &colorMatrix,     &lookup,        &rotate,           &luminance,        &luminanceThreshold,
        &multiplyBlend,   &screenBlend,   &overlayBlend,     &darkenBlend,      &lightenBlend,   &colorDodgeBlend,
        &colorBurnBlend,  &hardLightBlend, &softLightBlend,  &differenceBlend,  &exclusionBlend, &linearBurnBlend,
        &addBlend,        &subtractBlend, &divideBlend,      &hueBlend,         &saturationBlend, &colorBlend,
        &luminosityBlend, &normalBlend,   &sourceOverBlend,  &alphaBlend,       &dissolveBlend,  &maskBlend};
    return rows;
}

}  // namespace quorin::adjustment_filters
