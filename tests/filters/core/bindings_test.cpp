// What each filter binds where, and the dispatch it makes, through the
// runtime's trace.
#include <gtest/gtest.h>

#include <functional>

#include "filters/core/chroma_key_blend_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "filters/core/converter_filter.h"
#include "filters/core/crop_filter.h"
#include "filters/core/flip_filter.h"
#include "filters/core/monochrome_filter.h"
#include "filters/core/resize_filter.h"
#include "filters/core/stack_image.h"
#include "platform/foundation/bundle.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;
using Floats = std::vector<std::vector<float>>;

// Turns the bound buffers into one list of float lists, so a pass can be compared with a single
// Floats literal. Position in that list stands for the buffer index, which holds only if the trace
// lists bindings from 0 without gaps; the check reports a gap here instead of letting values shift
// quietly. It is a non-fatal check, so the full list is still returned and the caller's comparison
// also runs.
std::vector<std::vector<float>> buffersOf(const gpu::TracedPass& pass) {
    std::vector<std::vector<float>> out;
    for (const auto& b : pass.buffers) {
        EXPECT_EQ(b.index, static_cast<int>(out.size())) << pass.label << ": buffers bound from 0 without gaps";
        out.push_back(b.floats());
    }
    return out;
}

// One row of expectations for a filter as constructed, so the buffers are its defaults. The
// position in buffers and in byteCounts is the binding index: a four-float colour at index 0 and a
// single float at index 1 give {16, 4}. The factory hands each test a fresh filter, so no field
// change leaks between tests.
struct Case {
    std::function<std::unique_ptr<ComputeFilter>()> make;
    const char* label;
    const char* kernel;
    Floats buffers;
    std::vector<std::size_t> byteCounts;
};

// The order inside a row matters as much as the values. MonochromeFilter binds its colour at 0 and
// its intensity at 1, and swapping them would fail both the byte sizes and the floats. A filter
// that binds no buffers has two empty lists, which makes a stray binding fail too.
const Case cases[] = {
    {[] { return std::make_unique<MonochromeFilter>(); }, "MonochromeFilter", "monochromeKernel",
     {{0.7f, 0.6f, 0.5f, 1.0f}, {0.0f}}, {16, 4}},
    {[] { return std::make_unique<ColorInversionFilter>(); }, "ColorInversionFilter", "colorInversionKernel", {}, {}},
    {[] { return std::make_unique<CropFilter>(); }, "CropFilter", "cropKernel", {{0, 0, 300, 300}}, {16}},
    {[] { return std::make_unique<ChromaKeyBlendFilter>(); }, "ChromaKeyBlendFilter", "chromaKeyBlendKernel",
     {{0.2f}, {0.01f}, {1, 1, 1, 1}}, {4, 4, 16}},
};

TEST(FilterBindings, PixelBufferPassBindsOutputInputAndParametersByIndex) {
    for (const auto& c : cases) {
        auto filter = c.make();
        filter->prepareFilter(bgra(5, 3), 3);
        auto input = solid(5, 3, {1, 2, 3, 255});
        // The recorder starts after preparation and before the render, so the count of exactly one
        // pass below is about the render alone.
        gpu::TraceRecorder trace;
        auto output = filter->renderPixelBuffer(input);
        ASSERT_TRUE(output) << c.label;
        auto passes = trace.passes();
        ASSERT_EQ(passes.size(), 1u) << c.label;
        const auto& pass = passes[0];
        EXPECT_EQ(pass.label, c.label);
        EXPECT_EQ(pass.kernel, c.kernel);
        ASSERT_TRUE(pass.texture(0) && pass.texture(1)) << c.label;
        EXPECT_EQ(pass.texture(0)->contents, output->baseAddress()) << c.label;  // the pool buffer, not a copy
        // Equal addresses show that the input texture is a view of the caller's pixel memory, so
        // the kernel reads the frame without an upload.
        EXPECT_EQ(pass.texture(1)->contents, input->baseAddress());
        EXPECT_EQ(pass.texture(0)->pixelFormat, gpu::PixelFormat::bgra32);
        EXPECT_EQ(pass.buffers.size(), c.byteCounts.size());
        for (const auto& b : pass.buffers) EXPECT_EQ(b.bytes.size(), c.byteCounts[static_cast<std::size_t>(b.index)]);
        EXPECT_EQ(buffersOf(pass), c.buffers) << c.label;
    }
}

TEST(FilterBindings, TexturePassBindsTheSameAsThePixelBufferPass) {
    for (const auto& c : cases) {
        auto filter = c.make();
        // A filter whose description declares no texture path gives no output texture, so the
        // assertion on the output would fail for it. The skip reads the filter's own description,
        // and a row added to the table needs no extra flag.
        if (!filter->filterDescription().texturePath) continue;
        filter->prepareTextures();
        auto input = testframes::rgbaTexture(5, 3, [](int, int) { return testframes::RGBA{1, 2, 3, 4}; });
        gpu::TraceRecorder trace;
        auto output = filter->renderTexture(input);
        ASSERT_TRUE(output);
        auto pass = trace.passes().at(0);
        EXPECT_EQ(pass.label, c.label);
        // On this path the textures themselves are compared, not their memory: index 0 must be the
        // texture handed back to the caller and index 1 the one passed in. That is the same order
        // as in the pixel buffer pass, so one kernel serves both.
        EXPECT_EQ(pass.texture(0)->texture, output.get());
        EXPECT_EQ(pass.texture(1)->texture, input.get());
        EXPECT_EQ(pass.textures.size(), 2u);
        EXPECT_EQ(buffersOf(pass), c.buffers);
        EXPECT_EQ(output->pixelFormat(), gpu::PixelFormat::rgba32);  // the input's format
    }
}

TEST(FilterBindings, ParameterChangesReachTheNextRender) {
    MonochromeFilter mono;
    CropFilter crop;
    ColorInversionFilter inversion;
    // The element type is spelled out because the three addresses have different pointer types,
    // and a bare braced list would not deduce a common one.
    for (ComputeFilter* f : std::initializer_list<ComputeFilter*>{&mono, &crop, &inversion}) f->prepareTextures();
    auto input = testframes::rgbaTexture(4, 4, [](int x, int y) { return testframes::RGBA{std::uint8_t(x * 60), std::uint8_t(y * 60), 9, 255}; });

    // These fields are set after preparation on purpose. The expected buffers can match only if
    // the values are read when the render is encoded, not captured while preparing.
    mono.intensity = 0.5f;
    mono.color = QuorinMetalColor{0.1f, 0.2f, 0.3f, 0.4f};
    crop.rect = QuorinMetalRect{1, 2, 3, 4};
    crop.threshold = 0.9f;  // bound nowhere
    // One recorder sees both renders, so passes come in call order: the monochrome pass at 0 and
    // the crop pass at 1.
    gpu::TraceRecorder trace;
    mono.renderTexture(input);
    crop.renderTexture(input);
    auto passes = trace.passes();
    EXPECT_EQ(buffersOf(passes.at(0)), (Floats{{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f}}));
    // Crop still binds a single buffer holding its rectangle. The changed threshold would show up
    // here as a second entry if it were bound.
    EXPECT_EQ(buffersOf(passes.at(1)), (Floats{{1, 2, 3, 4}}));
    QuorinMetalColor color = mono.color;
    EXPECT_EQ(color.blue, 0.3f);

    // Inversion ignores its strength: same bindings, same pixels.
    auto before = testframes::at(*inversion.renderTexture(input), 2, 1);
    inversion.intensity = 0.25f;
    // Without this the recorder would still hold the earlier passes, and at(0) below would look at
    // the monochrome render.
    trace.clear();
    // The first pixel was copied out before this render. That order is needed because renders of
    // the same size and format can return the same texture, so reading both afterwards would
    // compare the new pixel with itself.
    auto after = testframes::at(*inversion.renderTexture(input), 2, 1);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(trace.passes().at(0).buffers.empty());
}

// A render given its own values (a still with the numbers of its press)
// binds them, and leaves the filter's fields to whoever sets them.
TEST(FilterBindings, ARenderWithValuesBindsThemAndLeavesTheFields) {
    MonochromeFilter mono;
    mono.prepareTextures();
    auto input = testframes::rgbaTexture(4, 4, [](int x, int y) { return testframes::RGBA{std::uint8_t(x * 60), std::uint8_t(y * 60), 9, 255}; });
    mono.intensity = 0.5f;
    mono.color = QuorinMetalColor{0.1f, 0.2f, 0.3f, 0.4f};
    gpu::TraceRecorder trace;
    // The first value, 0.75, takes the place of the intensity field for this pass and lands at
    // buffer 1. The colour is not among the passed values, so it still comes from the filter's
    // field.
    ASSERT_TRUE(mono.renderTextureWith(input, {0.75f, 0.1f, 3.0f}));
    EXPECT_FLOAT_EQ(mono.intensity.get(), 0.5f);
    // The test never sets the threshold, so a newly made filter supplies the value it should still
    // have after a render that was given other numbers.
    EXPECT_FLOAT_EQ(mono.threshold.get(), MonochromeFilter().threshold.get());
    // A second render without values shows that the passed ones do not stick: its buffer 1 goes
    // back to 0.5.
    ASSERT_TRUE(mono.renderTexture(input));
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(buffersOf(passes.at(0)), (Floats{{0.1f, 0.2f, 0.3f, 0.4f}, {0.75f}}));
    EXPECT_EQ(buffersOf(passes.at(1)), (Floats{{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f}})) << "the next render takes the fields";
}

TEST(FilterBindings, ResizeAndStackerBindTheirOwnLayouts) {
    ResizeFilter resize;
    EXPECT_EQ(resize.description(), "ResizeFilter (Metal)");
    resize.prepareFilter(bgra(8, 6), 3);
    StackImage stack;
    EXPECT_EQ(stack.description(), "StackImage (Metal)");
    EXPECT_EQ(float(stack.intensity), 60.0f);
    stack.prepareFilter(bgra(8, 6), 3);
    auto frame = solid(8, 6, {1, 2, 3, 255}), previous = solid(8, 6, {4, 5, 6, 255});

    gpu::TraceRecorder trace;
    auto resized = resize.renderPixelBuffer(frame);
    auto stacked = stack.renderPixelBuffer(frame, previous);
    ASSERT_TRUE(resized && stacked);
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].label, "ResizeFilter");
    EXPECT_EQ(passes[0].kernel, "resizeKernel");
    // The two floats share one buffer at index 0. Two separate buffers would appear as {{0.2f},
    // {0.2f}} and fail.
    EXPECT_EQ(buffersOf(passes[0]), (Floats{{0.2f, 0.2f}}));
    EXPECT_EQ(passes[1].label, "StackImage");
    EXPECT_EQ(passes[1].kernel, "avgStacking");
    // The stacker takes a third texture: output at 0, the current frame at 1, the previous frame
    // at 2. The kernel can tell the frames apart only by index, so the address checks below guard
    // against swapping them.
    ASSERT_EQ(passes[1].textures.size(), 3u);
    EXPECT_EQ(passes[1].texture(0)->contents, stacked->baseAddress());
    EXPECT_EQ(passes[1].texture(1)->contents, frame->baseAddress());
    EXPECT_EQ(passes[1].texture(2)->contents, previous->baseAddress());
    // The bound value is the default intensity checked above, since nothing in between changes it.
    EXPECT_EQ(buffersOf(passes[1]), (Floats{{60.0f}}));

    FlipFilter flip;
    EXPECT_EQ(flip.description(), "FlipFilter (Metal)");
    flip.vertical = true;
    flip.prepareFilter(bgra(8, 6), 3);
    ConverterFilter converter;
    converter.flipValue = 1.0f;
    converter.prepareFilter(bgra(8, 6), 3);
    trace.clear();
    // The && also fixes the order: flip renders first and the converter second, which is what the
    // pass indexes below rely on.
    ASSERT_TRUE(flip.renderPixelBuffer(frame) && converter.renderPixelBuffer(frame));
    passes = trace.passes();
    EXPECT_EQ(passes.at(0).label, "FlipFilter");
    // The flip flags are bound as one byte each, too short to read as floats, so the raw bytes are
    // compared. Index 0 keeps its 0 and index 1 carries the vertical flag that was set.
    EXPECT_EQ(passes[0].buffer(0)->bytes, std::vector<std::uint8_t>{0});
    EXPECT_EQ(passes[0].buffer(1)->bytes, std::vector<std::uint8_t>{1});
    EXPECT_EQ(passes.at(1).label, "ConverterFilter");
    // The converter passes its flip setting as a float in a single buffer, unlike the byte flags
    // of FlipFilter, so the two layouts are not interchangeable.
    EXPECT_EQ(buffersOf(passes[1]), (Floats{{1.0f}}));

    // The first frame of a run is rendered against itself.
    trace.clear();
    stack.renderPixelBuffer(frame, frame);
    auto self = trace.passes().at(0);
    // Passing the same frame twice still fills both input indexes, each with a view of the same
    // memory, so the kernel needs no special case.
    EXPECT_EQ(self.texture(1)->contents, self.texture(2)->contents);
}

TEST(FilterBindings, TheOverlayBindsTheMaskItsOwnerPassedInAtEveryRender) {
    ChromaKeyBlendFilter overlay;
    overlay.prepareFilter(bgra(4, 4), 3);
    auto frame = solid(4, 4, {255, 255, 255, 255});
    // Values 1 to 4 each choose their own mask. The rest checks the fallback: 0, a value above the
    // range (9) and a negative one (-1) all bind "mask1" instead of leaving the index empty.
    struct Setting {
        std::int64_t value;
        const char* mask;
    } settings[] = {{2, "maskBlue"}, {1, "maskGreen"}, {4, "maskBlack"}, {3, "maskOrange"},
                    {0, "mask1"},    {9, "mask1"},     {-1, "mask1"}};
    for (const auto& s : settings) {
        // Only this field changes between renders, and the filter is prepared once before the
        // loop. A mask chosen during preparation would therefore fail from the second setting on.
        overlay.overexposureColor = s.value;
        gpu::TraceRecorder trace;
        ASSERT_TRUE(overlay.renderPixelBuffer(frame));
        auto pass = trace.passes().at(0);
        ASSERT_EQ(pass.textures.size(), 3u) << s.value;
        EXPECT_EQ(pass.texture(2)->label, s.mask) << s.value;
        // The mask keeps its own width of 64 although the frame is 4 pixels wide, so its size does
        // not follow the frame's.
        EXPECT_EQ(pass.texture(2)->width, 64);
    }
}

TEST(FilterBindings, AMissingMaskLeavesItsIndexUnboundAndTheFrameUnchanged) {
    testsupport::TempFolder empty;
    const char* saved = std::getenv("QUORIN_GENERATED_RESOURCES");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the environment.
    std::string restore = saved ? saved : "";
    setenv("QUORIN_GENERATED_RESOURCES", empty.path().c_str(), 1);
    // The main bundle is shared by the whole process, so it is reloaded after the variable
    // changes, and again after the variable is set back.
    foundation::Bundle::main().reload();

    ChromaKeyBlendFilter overlay;
    overlay.prepareFilter(bgra(4, 4), 3);
    auto frame = solid(4, 4, {250, 250, 250, 255});
    gpu::TraceRecorder trace;
    auto out = overlay.renderPixelBuffer(frame);

    // This comes before the assertions because a failing ASSERT_TRUE returns from the test at
    // once, which would leave later tests pointed at the empty folder.
    setenv("QUORIN_GENERATED_RESOURCES", restore.c_str(), 1);
    foundation::Bundle::main().reload();
    ASSERT_TRUE(out);
    auto pass = trace.passes().at(0);
    EXPECT_EQ(pass.texture(2), nullptr);
    // The parameters are bound as usual. Only the texture at index 2 is absent, and the render
    // still returns a frame.
    EXPECT_EQ(pass.buffers.size(), 3u);
    EXPECT_EQ(testframes::at(*out, 1, 1), (testframes::RGBA{250, 250, 250, 255}));
}

TEST(FilterBindings, ThreadgroupsCoverTheInputFromThePipelinesLimits) {
    // The expected group is the execution width by the thread limit divided by that width, rounded
    // down; the group count rounds up so edge pixels are covered. With 32 and 1000 the height is
    // 1000 / 32 = 31, and 1080 / 31 = 34.8 becomes 35 groups. A 33-pixel width needs 2 groups of
    // 32. Zero limits count as 1, giving one group per pixel.
    struct Dispatch {
        int width, height;
        std::size_t executionWidth, maxThreads;
        gpu::Size threads, groups;
    } dispatches[] = {
        {1920, 1080, 32, 1024, {32, 32, 1}, {60, 34, 1}},
        {1920, 1080, 32, 1000, {32, 31, 1}, {60, 35, 1}},
        {1, 1, 32, 1024, {32, 32, 1}, {1, 1, 1}},
        {33, 32, 32, 1024, {32, 32, 1}, {2, 1, 1}},
        {32, 33, 32, 1024, {32, 32, 1}, {1, 2, 1}},
        {5, 3, 0, 0, {1, 1, 1}, {5, 3, 1}},  // degenerate limits still cover the input
    };
    ColorInversionFilter filter;
    filter.prepareTextures();
    for (const auto& d : dispatches) {
        // This is the filter's own pipeline state, taken by reference, so limits set here apply to
        // the next render. Both are set again in every round, and no row inherits those of the row
        // before.
        auto& pipeline = *filter.skeleton().computePipelineState();
        pipeline.setThreadExecutionWidthForTesting(d.executionWidth);
        pipeline.setMaxTotalThreadsPerThreadgroupForTesting(d.maxThreads);
        auto input = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::bgra32, d.width, d.height, 3});
        gpu::TraceRecorder trace;
        ASSERT_TRUE(filter.renderTexture(input));
        auto pass = trace.passes().at(0);
        EXPECT_EQ(pass.threadsPerThreadgroup, d.threads) << d.width << "x" << d.height;
        EXPECT_EQ(pass.threadgroups, d.groups) << d.width << "x" << d.height;
    }
}

}  // namespace
