// What each effect binds where on both render paths, which of its fields
// reach no kernel, and the contract of the unlisted effects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/unlisted_effect_filters.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"
#include "tests/filters/core/traced_passes.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;
using Bytes = std::vector<std::uint8_t>;

// Concatenates the raw memory of the arguments without padding between them, so the argument types
// matter as much as their values: bytesOf(1.0f, 1.0f) is eight bytes, and so is one std::int64_t.
// Passing 1 where the filter binds 1.0f would give different bytes and a failed comparison.
template <class... T>
Bytes bytesOf(const T&... values) {
    Bytes out;
    (
        [&] {
            // The fold over the comma operator runs the lambda once per argument from left to
            // right, which keeps the bytes in argument order. T is the type of the current
            // argument, so each one contributes its own size.
            const auto* p = reinterpret_cast<const std::uint8_t*>(&values);
            out.insert(out.end(), p, p + sizeof(T));
        }(),
        ...);
    return out;
}

const auto buffersOf = testframes::boundBytes;
const auto extraTexturesOf = testframes::extraTextureLabels;

// Gives a factory instead of a filter, so the shared table holds no filter state: each test that
// walks the rows gets a new instance with its default fields.
template <class F>
std::function<std::unique_ptr<ComputeFilter>()> make() {
    return [] { return std::make_unique<F>(); };
}

// The order is part of the expectation, because the labels are compared as a whole list with the
// extra textures of a pass. Four rows of the table share this list.
const std::vector<std::string> willowImages{"willowMap",    "borderTexture",      "glowField",
                                            "overlayMap81", "willowSoftLight100", "willowVignette"};

// One expectation per effect. Both lists are compared whole, so a missing, additional or reordered
// binding fails the row.
struct BindingRow {
    std::function<std::unique_ptr<ComputeFilter>()> make;
    const char* className;
    const char* kernel;
    std::vector<Bytes> buffers;  // as a new filter binds them
    std::vector<std::string> images;
    // Decides what the tests expect of renderTexture: a result and a second recorded pass when
    // true, an empty result and no pass when false.
    bool texturePath;
};

const std::vector<BindingRow>& bindingRows() {
    // Built once, on the first call, and then shared by reference. In the Convolution3x3Filter
    // row, the default matrix is laid out as three columns of four floats, the fourth being
    // padding. Its single 1.0 is at index 5, which is 1 * 4 + 1: column 1, row 1, the centre of
    // the kernel.
    static const std::vector<BindingRow> table{
        {make<ToonFilter>(), "ToonFilter", "toonKernel", {bytesOf(1.0f), bytesOf(10.0f)}, {}, true},
        {make<PixellateFilter>(), "PixellateFilter", "pixellateKernel", {bytesOf(0.05f)}, {}, true},
        {make<PosterizeFilter>(), "PosterizeFilter", "posterizeKernel", {bytesOf(1.0f)}, {}, true},
        {make<SketchFilter>(), "SketchFilter", "sketchKernel", {bytesOf(1.0f)}, {}, true},
        {make<ZoomBlurFilter>(), "ZoomBlurFilter", "zoomBlurKernel", {bytesOf(1.0f), bytesOf(0.5f, 0.5f)}, {}, true},
        {make<MotionBlurFilter>(), "MotionBlurFilter", "motionBlurKernel", {bytesOf(1.0f), bytesOf(0.2f)}, {}, true},
        {make<SharpenFilter>(), "SharpenFilter", "sharpenKernel", {bytesOf(1.0f)}, {}, true},
        {make<SwirlFilter>(), "SwirlFilter", "swirlKernel", {bytesOf(0.5f, 0.5f), bytesOf(0.2f), bytesOf(1.0f)}, {}, true},
        {make<SobelEdgeDetectionFilter>(), "SobelEdgeDetectionFilter", "sobelEdgeDetectionKernel", {bytesOf(1.0f)}, {},
         true},
        // Eight bytes at buffer 0, both halves the cell size.
        {make<PolarPixellateFilter>(), "PolarPixellateFilter", "polarPixellateKernel",
         {bytesOf(1.0f, 1.0f), bytesOf(0.5f, 0.5f)}, {}, true},
        {make<PolkaDotFilter>(), "PolkaDotFilter", "polkaDotKernel", {bytesOf(0.5f), bytesOf(0.9f)}, {}, true},
        {make<HalftoneFilter>(), "HalftoneFilter", "halftoneKernel", {bytesOf(1.0f)}, {}, true},
        {make<CrosshatchFilter>(), "CrosshatchFilter", "crosshatchKernel", {bytesOf(0.03f), bytesOf(0.003f)}, {}, true},
        {make<BilateralBlurFilter>(), "BilateralBlurFilter", "bilateralBlurKernel",
         {bytesOf(8.0f), bytesOf(4.0f), bytesOf(4.0f), bytesOf(4.0f, 4.0f)}, {}, true},
        {make<KuwaharaFilter>(), "KuwaharaFilter", "kuwaharaKernel", {bytesOf(std::int64_t{3})}, {}, false},
        {make<Convolution3x3Filter>(), "Convolution3x3Filter", "convolution3x3Kernel",
         {bytesOf(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)}, {}, false},
        {make<ThresholdSketchFilter>(), "ThresholdSketchFilter", "thresholdSketchKernel",
         {bytesOf(1.0f), bytesOf(0.25f)}, {}, false},
        {make<ChromaKeyFilter>(), "ChromaKeyFilter", "chromaKeyKernel",
         {bytesOf(0.4f), bytesOf(0.1f), bytesOf(0.0f, 1.0f, 0.0f, 1.0f)}, {}, false},
        {make<TiltShiftFilter>(), "TiltShiftFilter", "tiltShiftKernel", {bytesOf(1.0f)}, willowImages, false},
        {make<RGBADilationFilter>(), "RGBADilationFilter", "rgbaDilationKernel", {bytesOf(1.0f)}, willowImages, false},
        {make<ErosionFilter>(), "ErosionFilter", "erosionKernel", {bytesOf(1.0f)}, willowImages, false},
        {make<UnsharpMaskFilter>(), "UnsharpMaskFilter", "unsharpMaskKernel", {bytesOf(1.0f)}, willowImages, false},
    };
    return table;
}

TEST(EffectBindings, TheTableHoldsEveryRowWithAWorkingDescription) {
    // The table has 22 rows, so the list of descriptions must hold 23. Adding an effect to that
    // list without a row here fails this line.
    EXPECT_EQ(bindingRows().size() + 1, effect_filters::all().size());  // the combining pass is BeautyFilter's
    for (const auto* description : effect_filters::all())
        EXPECT_EQ(descriptionProblems(*description), std::vector<std::string>{}) << description->className;
}

TEST(EffectBindings, BothPathsBindTheTable) {
    auto texture = testframes::rgbaTexture(6, 4, [](int, int) { return testframes::RGBA{40, 80, 120, 255}; });
    for (const auto& row : bindingRows()) {
        // A new instance per row, so the buffers compared below hold default values and nothing
        // set by another test.
        auto filter = row.make();
        EXPECT_EQ(filter->description(), std::string(row.className) + " (Metal)");
        EXPECT_FALSE(filter->isPrepared());
        filter->prepareFilter(bgra(6, 4), 3);
        auto input = solid(6, 4, {40, 80, 120, 255});
        // Starts after preparation and spans both renders, so pass 0 is the pixel buffer's and
        // pass 1, where there is one, the texture's.
        gpu::TraceRecorder trace;
        auto output = filter->renderPixelBuffer(input);
        ASSERT_TRUE(output) << row.className;
        filter->prepareTextures();  // a filter without a texture path stays as it was
        EXPECT_TRUE(filter->isPrepared()) << row.className;
        auto photo = filter->renderTexture(texture);
        EXPECT_EQ(bool(photo), row.texturePath) << row.className;
        auto passes = trace.passes();
        // Also guards the indexing below: passes[1] is read only for rows with a texture path,
        // where two passes are now certain.
        ASSERT_EQ(passes.size(), row.texturePath ? 2u : 1u) << row.className;
        for (const auto& pass : passes) {
            EXPECT_EQ(pass.label, row.className);
            EXPECT_EQ(pass.kernel, row.kernel);
            // Both passes are held against the same row, which is what proves that the two render
            // paths bind the same parameters.
            EXPECT_EQ(buffersOf(pass), row.buffers) << row.className;
            EXPECT_EQ(extraTexturesOf(pass), row.images) << row.className;
        }
        // Pixel buffers are recognised by the address of their memory, as the pass sees them
        // through a texture. On the texture path the texture objects themselves can be compared.
        EXPECT_EQ(passes[0].texture(0)->contents, output->baseAddress());
        EXPECT_EQ(passes[0].texture(1)->contents, input->baseAddress());
        if (row.texturePath) {
            EXPECT_EQ(passes[1].texture(0)->texture, photo.get());
            EXPECT_EQ(passes[1].texture(1)->texture, texture.get());
            EXPECT_EQ(photo->pixelFormat(), gpu::PixelFormat::rgba32);  // the input's format
        }
    }
}

TEST(EffectBindings, FieldsThatNoKernelReadsChangeNoBinding) {
    ZoomBlurFilter zoom;
    MotionBlurFilter motion;
    SwirlFilter swirl;
    SobelEdgeDetectionFilter sobel;
    PolarPixellateFilter polar;
    PolkaDotFilter polka;
    HalftoneFilter halftone;
    CrosshatchFilter crosshatch;
    // The order of this list fixes the order of the recorded passes, so results of two runs can be
    // compared position by position.
    std::vector<ComputeFilter*> filters{&zoom, &motion, &swirl, &sobel, &polar, &polka, &halftone, &crosshatch};
    // Prepares and renders every filter in turn and returns the bound bytes of each pass. The
    // recorder is local, so a call reports only its own passes and the second run is not mixed
    // with the first.
    auto renderAll = [&] {
        gpu::TraceRecorder trace;
        for (auto* f : filters) {
            f->prepareFilter(bgra(4, 4), 3);
            EXPECT_TRUE(f->renderPixelBuffer(solid(4, 4, {1, 2, 3, 255}))) << f->description();
        }
        std::vector<std::vector<Bytes>> bound;
        for (const auto& pass : trace.passes()) bound.push_back(buffersOf(pass));
        return bound;
    };
    // The baseline, taken while all fields have their defaults. The same instances are then
    // changed and rendered again, so a difference could come only from a field that reaches a
    // buffer.
    auto before = renderAll();
    zoom.blurSize = 3.0f;
    motion.blurSize = 5.0f;
    motion.blurAngle = 45.0f;
    swirl.radius = 0.9f;
    swirl.angle = 7.0f;
    sobel.edgeStrength = 4.0f;
    // The cell size bound by this filter comes from its intensity, not from this field, although
    // the field is a size of two floats.
    polar.pixelSize = QuorinMetalSize{0.3f, 0.4f};
    polka.fractionalWidth = 0.1f;
    polka.dotScaling = 0.2f;
    halftone.fractionalWidth = 0.5f;
    crosshatch.crosshatchSpacing = 0.5f;
    crosshatch.lineWidth = 0.1f;
    // This field is set through the base pointer, as all eight filters share it.
    for (auto* f : filters) f->quantizationLevels = 99.0f;
    EXPECT_EQ(renderAll(), before);
}

TEST(EffectBindings, StrengthsAndPositionsReachTheNextRender) {
    SwirlFilter swirl;
    ZoomBlurFilter zoom;
    PolarPixellateFilter polar;
    // For the swirl, threshold and intensity are what fills buffers 1 and 2, while the radius and
    // angle changed in the previous test reach neither.
    swirl.threshold = 0.3f;
    swirl.intensity = 2.5f;
    swirl.center = QuorinMetalPosition{0.25f, 0.75f};
    // Only the centre changes here. The intensity stays at its default, so buffer 0 must still
    // hold 1.0.
    zoom.blurCenter = QuorinMetalPosition{0.1f, 0.2f};
    polar.intensity = 0.02f;
    polar.center = QuorinMetalPosition{0.4f, 0.6f};
    gpu::TraceRecorder trace;
    for (ComputeFilter* f : std::initializer_list<ComputeFilter*>{&swirl, &zoom, &polar}) {
        f->prepareTextures();
        ASSERT_TRUE(f->renderTexture(testframes::rgbaTexture(3, 3, [](int, int) { return testframes::RGBA{}; })));
    }
    auto passes = trace.passes();
    EXPECT_EQ(buffersOf(passes.at(0)), (std::vector<Bytes>{bytesOf(0.25f, 0.75f), bytesOf(0.3f), bytesOf(2.5f)}));
    EXPECT_EQ(buffersOf(passes.at(1)), (std::vector<Bytes>{bytesOf(1.0f), bytesOf(0.1f, 0.2f)}));
    // A slot that was never bound reads as null, which shows that the zoom blur binds two buffers
    // and nothing after them.
    EXPECT_EQ(passes.at(1).buffer(2), nullptr);
    // The single strength 0.02 is bound twice, once for each half of the cell size.
    EXPECT_EQ(buffersOf(passes.at(2)), (std::vector<Bytes>{bytesOf(0.02f, 0.02f), bytesOf(0.4f, 0.6f)}));

    // A render given its own strength binds it and leaves the field.
    trace.clear();
    // The first of the three values is the strength: 0.05 replaces the field's 0.02 for this
    // render, again in both halves. The centre is not among the given values and still comes from
    // the field, 0.4 and 0.6.
    ASSERT_TRUE(polar.renderTextureWith(testframes::rgbaTexture(3, 3, [](int, int) { return testframes::RGBA{}; }),
                                        {0.05f, 0.0f, 0.0f}));
    EXPECT_EQ(buffersOf(trace.passes().at(0)), (std::vector<Bytes>{bytesOf(0.05f, 0.05f), bytesOf(0.4f, 0.6f)}));
    // The field keeps 0.02, so a render without given values would go back to it.
    EXPECT_EQ(float(polar.intensity), 0.02f);
}

TEST(EffectBindings, TheUnlistedEffectsBindTheirOwnParameters) {
    KuwaharaFilter kuwahara;
    Convolution3x3Filter convolution;
    ThresholdSketchFilter sketch;
    ChromaKeyFilter key;
    TiltShiftFilter tilt;
    kuwahara.radius = std::int64_t{5};
    Float3x3 m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.at(c, r) = float(c * 3 + r + 1);
    convolution.convolution = m;
    sketch.intensity = 0.7f;  // reaches no kernel
    sketch.threshold = 0.6f;
    key.colorToReplace = QuorinMetalColor{0.1f, 0.2f, 0.3f, 0.4f};
    tilt.intensity = 2.0f;
    tilt.threshold = 9.0f;  // reaches no kernel
    gpu::TraceRecorder trace;
    for (ComputeFilter* f : std::initializer_list<ComputeFilter*>{&kuwahara, &convolution, &sketch, &key, &tilt}) {
        f->prepareFilter(bgra(4, 4), 3);
        ASSERT_TRUE(f->renderPixelBuffer(solid(4, 4, {1, 2, 3, 255}))) << f->description();
    }
    auto passes = trace.passes();
    EXPECT_EQ(buffersOf(passes.at(0)), std::vector<Bytes>{bytesOf(std::int64_t{5})});
    // Each column takes four floats, the last one zero, so the nine values become twelve. Column 1
    // starts at index 4 with 4.0, and column 2 at index 8 with 7.0.
    EXPECT_EQ(buffersOf(passes.at(1)),
              std::vector<Bytes>{bytesOf(1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 7.0f, 8.0f, 9.0f, 0.0f)});
    // Buffer 0 stays at 1.0 although intensity was set to 0.7, while the new threshold arrives in
    // buffer 1.
    EXPECT_EQ(buffersOf(passes.at(2)), (std::vector<Bytes>{bytesOf(1.0f), bytesOf(0.6f)}));
    // The first two values are the untouched defaults from the table. Only the colour was changed,
    // and its four floats travel in one buffer.
    EXPECT_EQ(buffersOf(passes.at(3)), (std::vector<Bytes>{bytesOf(0.4f), bytesOf(0.1f), bytesOf(0.1f, 0.2f, 0.3f, 0.4f)}));
    EXPECT_EQ(buffersOf(passes.at(4)), std::vector<Bytes>{bytesOf(2.0f)});
}

TEST(EffectBindings, UnlistedEffectsHaveNoTexturePath) {
    auto texture = testframes::rgbaTexture(4, 4, [](int, int) { return testframes::RGBA{}; });
    for (const auto& row : bindingRows()) {
        if (row.texturePath) continue;
        auto filter = row.make();
        // Without a texture path this call prepares nothing, so the pixel buffer render that
        // follows must fail too.
        filter->prepareTextures();
        EXPECT_FALSE(filter->isPrepared()) << row.className;
        EXPECT_FALSE(filter->renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
        filter->prepareFilter(bgra(4, 4), 3);
        filter->prepareTextures();
        EXPECT_TRUE(filter->isPrepared()) << row.className;  // left as it was
        // Refused even though the filter is prepared, so callers cannot take isPrepared as a sign
        // that textures can be rendered.
        EXPECT_FALSE(filter->renderTexture(texture)) << row.className;
    }
}

}  // namespace
