// What the tone, colour and blend filters bind where, which of them serve
// the texture path, and the values the hue and white-balance filters derive.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "filters/core/blend_filters.h"
#include "filters/core/color_filters.h"
#include "filters/core/tone_filters.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"
#include "tests/filters/core/traced_passes.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;
using Floats = std::vector<std::vector<float>>;
using Names = std::vector<std::string>;

// Each buffer as floats (every parameter here is made of floats).
Floats floatsOf(const gpu::TracedPass& pass) {
    // One inner list for each bound buffer, in the order boundBytes gives them, so comparing the
    // result with a row checks the count, the order and the values at once.
    Floats out;
    for (const auto& bytes : testframes::boundBytes(pass)) {
        // A size that is no multiple of 4 could not be whole floats. The expectation does not stop
        // the function, so the values are still returned for the comparison.
        EXPECT_EQ(bytes.size() % 4, 0u) << pass.label;
        gpu::TracedBytes b{0, bytes};
        out.push_back(b.floats());
    }
    return out;
}

using testframes::extraTextureLabels;

// Gives back a factory and not a filter, so a test that walks the table gets a new object from
// each row and no parameter set in one test reaches another.
template <class F>
std::function<std::unique_ptr<ComputeFilter>()> make() {
    return [] { return std::make_unique<F>(); };
}

// What is expected of one filter class. The className is checked against the pass's label and,
// with " (Metal)" after it, against the filter's description.
struct Row {
    std::function<std::unique_ptr<ComputeFilter>()> make;
    const char* className;
    const char* kernel;
    Floats buffers;       // as a new filter binds them on the pixel-buffer path
    Names images;         // textures from index 2 on that path
    bool texturePath;
};

// An empty outer list means no buffer bound at all, which differs from a buffer holding a zero,
// written {{0}}.
const Floats none{};
const Names noImages{};
// The label of the one extra texture that most blends bind. The darken blend's row has {""}
// instead: a texture is bound at index 2, but it carries no label.
const Names willow{"willowMap"};
const QuorinMetalColor black = metal_color::black, white = metal_color::white;

const std::vector<Row>& rows() {
    // Built on the first call and kept for the whole run, so the reference handed out stays valid.
    // The order of the inner lists is the order of binding: {{0.2f}, {0}} for the haze filter is
    // two buffers of one float, while {{0, 0, 0.5f, 1}, {1, 0, 0, 1}} is two colours of four.
    static const std::vector<Row> table{
        {make<BrightnessFilter>(), "BrightnessFilter", "brightnessKernel", {{0}}, noImages, true},
        {make<GammaFilter>(), "GammaFilter", "gammaKernel", {{1}}, noImages, true},
        {make<ExposureFilter>(), "ExposureFilter", "exposureKernel", {{0}}, noImages, true},
        {make<ContrastFilter>(), "ContrastFilter", "contrastKernel", {{1}}, noImages, true},
        {make<FadeFilter>(), "FadeFilter", "fadeKernel", {{1}}, noImages, true},
        {make<HighlightFilter>(), "HighlightFilter", "highlightKernel", {{1}}, noImages, true},
        {make<ShadowsFilter>(), "ShadowsFilter", "shadowsKernel", {{1}}, noImages, true},
        {make<LevelsFilter>(), "LevelsFilter", "levelsKernel",
         {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}}, noImages, false},
        {make<HighlightShadowFilter>(), "HighlightShadowFilter", "highlightShadowKernel", {{0}, {1}}, noImages, false},
        {make<HighlightShadowTintFilter>(), "HighlightShadowTintFilter", "highlightShadowTintKernel",
         {{1, 0, 0, 1}, {0}, {0, 0, 1, 1}, {0}}, noImages, false},
        {make<HazeFilter>(), "HazeFilter", "hazeKernel", {{0.2f}, {0}}, noImages, false},
        {make<SaturationFilter>(), "SaturationFilter", "saturationKernel", {{1}}, noImages, true},
        {make<VibranceFilter>(), "VibranceFilter", "vibranceKernel", {{0}}, noImages, false},
        {make<HueFilter>(), "HueFilter", "hueKernel", {{0}}, noImages, true},
        {make<TemperatureFilter>(), "TemperatureFilter", "temperatureKernel", {{0}}, noImages, true},
        {make<WhiteBalanceFilter>(), "WhiteBalanceFilter", "whiteBalanceKernel", {{0}, {0}}, noImages, false},
        {make<RGBAFilter>(), "RGBAFilter", "rgbaKernel", {{1}, {1}, {1}, {1}}, noImages, false},
        {make<FalseColorFilter>(), "FalseColorFilter", "falseColorKernel", {{0, 0, 0.5f, 1}, {1, 0, 0, 1}}, noImages,
         false},
        {make<ColorMatrixFilter>(), "ColorMatrixFilter", "colorMatrixKernel",
         {{1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, noImages, false},
        {make<LookupFilter>(), "LookupFilter", "lookupKernel", {{1}}, willow, false},
        {make<RotateFilter>(), "RotateFilter", "rotateKernel", {{0}}, noImages, false},
        {make<LuminanceFilter>(), "LuminanceFilter", "luminanceKernel", none, noImages, false},
        {make<LuminanceThresholdFilter>(), "LuminanceThresholdFilter", "luminanceThresholdKernel", {{0.5f}}, noImages,
         false},
        {make<MultiplyBlendFilter>(), "MultiplyBlendFilter", "multiplyBlendKernel", none, willow, false},
        {make<ScreenBlendFilter>(), "ScreenBlendFilter", "screenBlendKernel", none, willow, false},
        {make<OverlayBlendFilter>(), "OverlayBlendFilter", "overlayBlendKernel", none, willow, false},
        {make<DarkenBlendFilter>(), "DarkenBlendFilter", "darkenBlendKernel", none, {""}, false},
        {make<LightenBlendFilter>(), "LightenBlendFilter", "lightenBlendKernel", none, willow, false},
        {make<ColorDodgeBlendFilter>(), "ColorDodgeBlendFilter", "colorDodgeBlendKernel", none, willow, false},
        {make<ColorBurnBlendFilter>(), "ColorBurnBlendFilter", "colorBurnBlendKernel", none, willow, false},
        {make<HardLightBlendFilter>(), "HardLightBlendFilter", "hardLightBlendKernel", none, willow, false},
        {make<SoftLightBlendFilter>(), "SoftLightBlendFilter", "softLightBlendKernel", none, willow, false},
        {make<DifferenceBlendFilter>(), "DifferenceBlendFilter", "differenceBlendKernel", none, willow, false},
        {make<ExclusionBlendFilter>(), "ExclusionBlendFilter", "exclusionBlendKernel", none, willow, false},
        {make<LinearBurnBlendFilter>(), "LinearBurnBlendFilter", "linearBurnBlendKernel", none, willow, false},
        {make<AddBlendFilter>(), "AddBlendFilter", "addBlendKernel", {{1}}, {"sierraMap"}, false},
        {make<SubtractBlendFilter>(), "SubtractBlendFilter", "subtractBlendKernel", none, willow, false},
        {make<DivideBlendFilter>(), "DivideBlendFilter", "divideBlendKernel", none, willow, false},
        {make<HueBlendFilter>(), "HueBlendFilter", "hueBlendKernel", none, noImages, false},
        {make<SaturationBlendFilter>(), "SaturationBlendFilter", "saturationBlendKernel", none, willow, false},
        {make<ColorBlendFilter>(), "ColorBlendFilter", "colorBlendKernel", none, willow, false},
        {make<LuminosityBlendFilter>(), "LuminosityBlendFilter", "luminosityBlendKernel", none, willow, false},
        {make<NormalBlendFilter>(), "NormalBlendFilter", "normalBlendKernel", none, willow, false},
        {make<SourceOverBlendFilter>(), "SourceOverBlendFilter", "sourceOverBlendKernel", none, willow, false},
        {make<AlphaBlendFilter>(), "AlphaBlendFilter", "alphaBlendKernel", {{0.5f}},
         {"willowMap", "borderTexture", "glowField", "overlayMap81", "willowSoftLight100", "willowVignette"}, false},
        {make<DissolveBlendFilter>(), "DissolveBlendFilter", "dissolveBlendKernel", {{0.5f}}, willow, false},
        {make<MaskBlendFilter>(), "MaskBlendFilter", "maskBlendKernel", none, willow, false},
    };
    return table;
}

// The table is compared by size with the list of registered filters, so a filter registered
// without a row here fails, and each registered description is then checked by itself for
// problems.
TEST(AdjustmentFilters, TheTableHoldsEveryClassOnceWithAWorkingRow) {
    EXPECT_EQ(rows().size(), adjustment_filters::all().size());
    for (const auto* description : adjustment_filters::all())
        EXPECT_EQ(descriptionProblems(*description), std::vector<std::string>{}) << description->className;
}

// Nothing is set on the filters, so the buffers seen are the defaults. Each row is rendered once,
// and the trace of that render is compared with the row.
TEST(AdjustmentFilters, EachBindsItsParametersAndImagesOnThePixelBufferPath) {
    for (const auto& row : rows()) {
        // A new filter for each row; the buffers column holds only for one whose parameters are
        // untouched.
        auto filter = row.make();
        EXPECT_EQ(filter->description(), std::string(row.className) + " (Metal)");
        // An assertion, since without a pipeline state there is no kernel to run and the rest of
        // the row would say nothing.
        ASSERT_TRUE(filter->skeleton().computePipelineState()) << row.className;
        // Preparing comes before the render and is given the same 6 by 4 size as the input frame.
        filter->prepareFilter(bgra(6, 4), 3);
        auto input = solid(6, 4, {40, 80, 120, 255});
        // Made inside the loop, so the passes belong to this row's render and the count of one
        // below holds.
        gpu::TraceRecorder trace;
        auto output = filter->renderPixelBuffer(input);
        ASSERT_TRUE(output) << row.className;
        auto passes = trace.passes();
        ASSERT_EQ(passes.size(), 1u) << row.className;
        EXPECT_EQ(passes[0].label, row.className);
        EXPECT_EQ(passes[0].kernel, row.kernel);
        // The texture's contents pointer equals the buffer's base address: the kernel writes
        // straight into the output's memory, at index 0, and reads the input's, at index 1, with
        // no copy between.
        EXPECT_EQ(passes[0].texture(0)->contents, output->baseAddress()) << row.className;
        EXPECT_EQ(passes[0].texture(1)->contents, input->baseAddress()) << row.className;
        EXPECT_EQ(floatsOf(passes[0]), row.buffers) << row.className;
        // Labels are compared in order, so for the alpha blend, with its six images, this also
        // fixes which image sits at which index.
        EXPECT_EQ(extraTextureLabels(passes[0]), row.images) << row.className;
    }
}

// The texturePath column decides the whole course of a row: a filter that serves textures must
// give an output with the same buffers as on the other path, and one that does not must give
// nothing and run nothing.
TEST(AdjustmentFilters, OnlyTheSingleStrengthToneFiltersAndThreeColourFiltersServeTextures) {
    auto input = testframes::rgbaTexture(5, 3, [](int, int) { return testframes::RGBA{40, 80, 120, 255}; });
    for (const auto& row : rows()) {
        auto filter = row.make();
        filter->prepareTextures();
        // For a filter without a texture path prepareTextures has to leave it unprepared, so
        // isPrepared alone tells the two kinds apart here.
        EXPECT_EQ(filter->isPrepared(), row.texturePath) << row.className;
        // Opened before the first attempt to render, so for a refusing filter the empty trace
        // checked below covers both attempts.
        gpu::TraceRecorder trace;
        auto output = filter->renderTexture(input);
        EXPECT_EQ(bool(output), row.texturePath) << row.className;
        if (!row.texturePath) {
            // Not even a prepared filter renders a texture.
            filter->prepareFilter(bgra(5, 3), 3);
            // Being prepared for pixel buffers must not open the texture path: the refusal comes
            // from the class, not from a missing preparation.
            EXPECT_FALSE(filter->renderTexture(input)) << row.className;
            EXPECT_TRUE(trace.passes().empty()) << row.className;
            // The checks that follow read the output and the first pass, and a refusing filter has
            // neither.
            continue;
        }
        auto pass = trace.passes().at(0);
        // The output format is fixed here for textures, while the pixel-buffer path was prepared
        // with a bgra description.
        EXPECT_EQ(output->pixelFormat(), gpu::PixelFormat::rgba8Unorm);
        // The same expected buffers serve both paths, so a parameter bound on one path and
        // forgotten on the other shows up here.
        EXPECT_EQ(floatsOf(pass), row.buffers) << row.className;
        // The highlight and shadow filters bind their tone curve here only.
        bool curve = std::string(row.className) == "HighlightFilter" || std::string(row.className) == "ShadowsFilter";
        // On the pixel-buffer path the same two filters have noImages in the table; here they must
        // bind the willow image as well.
        EXPECT_EQ(extraTextureLabels(pass), curve ? willow : noImages) << row.className;
    }
}

// Parameters are changed after the filters are prepared and must still reach the next render, so
// binding reads them at render time. The shared ones are set on all five filters, to show that
// they leave the buffers of three of them untouched.
TEST(AdjustmentFilters, OwnParametersReachTheNextRenderAndTheCommonOnesDoNotWhereUnbound) {
    LevelsFilter levels;
    HighlightShadowTintFilter tint;
    HazeFilter haze;
    ColorMatrixFilter matrix;
    DissolveBlendFilter dissolve;
    // The order matters: the passes are matched to filters by index below, so passes[3] is the
    // matrix's and passes[4] the dissolve's.
    std::vector<ComputeFilter*> filters{&levels, &tint, &haze, &matrix, &dissolve};
    for (auto* f : filters) {
        f->prepareFilter(bgra(4, 4), 3);
        f->intensity = 0.75f;  // bound only by the matrix and the dissolve
        f->threshold = 0.9f;   // bound by none
        f->quantizationLevels = 3.0f;
    }
    levels.middle = QuorinMetalColor{0.5f, 1.5f, 2.0f, 1.0f};
    tint.highlightTintIntensity = 0.25f;
    haze.slope = -0.5f;
    Float4x4 swap;  // red and blue exchanged
    // Sixteen floats, column after column: the first, 0 0 1 0, sends red into blue, the third
    // sends blue into red, and green and alpha keep their places. The matrix is symmetric, so it
    // reads the same by rows.
    swap.columns = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    matrix.colorMatrix = swap;

    auto input = solid(4, 4, {1, 2, 3, 255});
    gpu::TraceRecorder trace;
    // One recorder runs across all five renders, and a failed render stops the test, since a gap
    // would shift the indices used below.
    for (auto* f : filters) ASSERT_TRUE(f->renderPixelBuffer(input)) << f->description();
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), filters.size());
    // Only the second buffer differs from the defaults in the table, which places `middle` between
    // the minimum and the third colour.
    EXPECT_EQ(floatsOf(passes[0]), (Floats{{0, 0, 0, 1}, {0.5f, 1.5f, 2, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}}));
    // The changed intensity lands in the last buffer, after the highlight colour; the shadow pair
    // before it keeps its defaults.
    EXPECT_EQ(floatsOf(passes[1]), (Floats{{1, 0, 0, 1}, {0}, {0, 0, 1, 1}, {0.25f}}));
    EXPECT_EQ(floatsOf(passes[2]), (Floats{{0.2f}, {-0.5f}}));
    // The 0.75 is the shared intensity, bound ahead of the matrix. The haze and tint passes above
    // show no trace of it.
    EXPECT_EQ(floatsOf(passes[3]), (Floats{{0.75f}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}}));
    EXPECT_EQ(floatsOf(passes[4]), (Floats{{0.75f}}));
    EXPECT_EQ(ColorMatrixFilter::identityColorMatrix.columns,
              (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// The reduction keeps the sign: 450 leaves 90 and so 1.5707963, while -90 stays -90 and gives
// -1.5707963, not the angle of 270. Whole turns such as 360 and 720 come out as 0.
TEST(AdjustmentFilters, HueIsReducedModulo360AndTurnedIntoRadiansInSinglePrecision) {
    struct Case {
        float degrees, radians;
    } cases[] = {{90, 1.5707963f}, {450, 1.5707963f}, {-90, -1.5707963f}, {360, 0},
                 {720, 0},        {180, 3.1415925f},  {1, 0.017453292f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(HueFilter::radiansFromDegrees(c.degrees), c.radians) << c.degrees;
    // EXPECT_FLOAT_EQ forgives a few units in the last place, so the exact result is pinned apart:
    // 3.1415925f is one float below the nearest float to pi, and a computation in double precision
    // rounded at the end would not give it.
    EXPECT_EQ(HueFilter::radiansFromDegrees(180), 3.1415925f);  // exactly

    // Every render derives the bound angle from `hue`.
    HueFilter filter;
    // The hue filter is one of those with a texture path, so this preparation is enough for
    // renderTexture.
    filter.prepareTextures();
    auto input = testframes::rgbaTexture(2, 2, [](int, int) { return testframes::RGBA{1, 2, 3, 4}; });
    gpu::TraceRecorder trace;
    filter.hue = 450.0f;
    filter.renderTexture(input);
    // Changed between two renders with no new preparation: the second pass must show the new
    // angle, not a cached one.
    filter.hue = -90.0f;
    filter.renderTexture(input);
    auto passes = trace.passes();
    EXPECT_FLOAT_EQ(passes.at(0).buffer(0)->floats().at(0), 1.5707963f);
    EXPECT_FLOAT_EQ(passes.at(1).buffer(0)->floats().at(0), -1.5707963f);
    // The derived angle stays in `_hue` after the render, so it holds the value of the last one,
    // while `hue` is in degrees.
    EXPECT_FLOAT_EQ(float(filter._hue), -1.5707963f);
}

// Two slopes meet at 5000. Below it a kelvin counts 0.0004, so 4000 gives -1000 * 0.0004 = -0.4;
// above it 0.00006, so 6500 gives 1500 * 0.00006 = 0.09. The cases at 4999 and 5001 catch a slope
// taken on the wrong side.
TEST(AdjustmentFilters, WhiteBalanceDerivesItsKernelValuesAtEveryRender) {
    struct Case {
        float kelvin, expected;
    } cases[] = {{4000, -0.4f},   {2000, -1.2f}, {4999, -0.0004f}, {5000, 0.0f},
                 {5001, 0.00006f}, {6500, 0.09f}, {10000, 0.3f}};
    for (const auto& c : cases) EXPECT_NEAR(WhiteBalanceFilter::kernelTemperature(c.kelvin), c.expected, 1e-6f) << c.kelvin;
    // Checked exactly, beyond the tolerance above: at 5000 the kernel must be handed a true zero.
    EXPECT_EQ(WhiteBalanceFilter::kernelTemperature(5000), 0.0f);
    // A NaN comes through as NaN, so neither branch turns it into a usable temperature. It needs
    // isnan because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(WhiteBalanceFilter::kernelTemperature(NAN)));
    // The tint is divided by 100, so -100 becomes -1 and 50 becomes 0.5.
    EXPECT_EQ(WhiteBalanceFilter::kernelTint(-100), -1.0f);
    EXPECT_EQ(WhiteBalanceFilter::kernelTint(50), 0.5f);

    WhiteBalanceFilter filter;
    filter.prepareFilter(bgra(2, 2), 3);
    // Both values are set after the preparation, so the bound numbers can only come from a
    // derivation made during the render.
    filter.temperature = 4000.0f;
    filter.tint = 50.0f;
    gpu::TraceRecorder trace;
    ASSERT_TRUE(filter.renderPixelBuffer(solid(2, 2, {9, 9, 9, 255})));
    auto bound = floatsOf(trace.passes().at(0));
    // The temperature is in the first buffer and the tint in the second; swapped, they would read
    // 0.5 and -0.4.
    EXPECT_NEAR(bound.at(0).at(0), -0.4f, 1e-6f);
    EXPECT_EQ(bound.at(1).at(0), 0.5f);
    EXPECT_EQ(float(filter._tint), 0.5f);
}

// The two inputs of the blend are the same frame, which shows in the bindings as well as in the
// pixels: the output must equal the input.
TEST(AdjustmentFilters, TheDarkenBlendIsGivenTheFrameTwiceAndNeedsNoImage) {
    DarkenBlendFilter filter;
    filter.prepareFilter(bgra(3, 2), 3);
    // Each of the six pixels has its own colour, red telling the column and green the row, so an
    // output shifted or mirrored would not pass.
    auto input = testframes::frame(3, 2, [](int x, int y) { return testframes::RGBA{std::uint8_t(x * 70), std::uint8_t(y * 90), 7, 255}; });
    gpu::TraceRecorder trace;
    auto out = filter.renderPixelBuffer(input);
    ASSERT_TRUE(out);
    auto pass = trace.passes().at(0);
    // Three textures: the output, the input, and at index 2 the second operand, where other blends
    // have an image from the bundle.
    ASSERT_EQ(pass.textures.size(), 3u);
    // The same memory as the input frame and not a copy of it, so the second operand needs no
    // loading.
    EXPECT_EQ(pass.texture(2)->contents, input->baseAddress());
    // The darker of a pixel and itself is the pixel.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(testframes::at(*out, x, y), testframes::at(*input, x, y));
}

}  // namespace
