// The filter contract's state rules and failure paths, for every filter of
// the framework that follows it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "filters/core/chroma_key_blend_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "filters/core/crop_filter.h"
#include "filters/core/monochrome_filter.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;

// What the contract expects of one filter: its printed description, its default intensity, and
// whether rendering to a texture is supported. Tests compare against texturePath rather than
// skipping, so a filter without that path must actually refuse.
struct Kind {
    std::string description;
    std::function<std::unique_ptr<ComputeFilter>()> make;
    float intensity;
    bool texturePath;
};

// The list is built on the first call and then shared. Each entry holds a factory rather than a
// filter, because the tests prepare, break and reset what they get.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list{
        {"MonochromeFilter (Metal)", [] { return std::make_unique<MonochromeFilter>(); }, 0.0f, true},
        {"ColorInversionFilter (Metal)", [] { return std::make_unique<ColorInversionFilter>(); }, 1.0f, true},
        {"CropFilter (Metal)", [] { return std::make_unique<CropFilter>(); }, 1.0f, true},
        {"ChromaKeyBlendFilter (Metal)", [] { return std::make_unique<ChromaKeyBlendFilter>(); }, 0.2f, false},
    };
    return list;
}

// A plain one-colour input, enough for tests that look at whether a texture comes back and at its
// size, format or identity, not at its pixels.
gpu::TextureRef texture(int w, int h) {
    return testframes::rgbaTexture(w, h, [](int, int) { return testframes::RGBA{10, 20, 30, 255}; });
}

TEST(FilterContract, NewFiltersHaveTheirDefaultsAndRenderNothingSilently) {
    for (const auto& kind : kinds()) {
        // Opened before the filter is made, so a message printed by the constructor, where the
        // pipeline is created, would also break the silence checked at the end.
        foundation::ConsoleCapture console;
        auto filter = kind.make();
        FilterRenderer& contract = *filter;
        EXPECT_EQ(contract.description(), kind.description);
        EXPECT_EQ(float(contract.intensity), kind.intensity) << kind.description;
        EXPECT_EQ(float(contract.threshold), 0.2f);
        EXPECT_EQ(float(contract.quantizationLevels), 15.0f);
        EXPECT_FALSE(contract.isPrepared());
        EXPECT_FALSE(contract.inputFormatDescription());
        EXPECT_FALSE(contract.outputFormatDescription());
        // Rendering before any preparation is an ordinary refusal: both paths return nothing and
        // print nothing.
        EXPECT_FALSE(contract.renderPixelBuffer(solid(4, 4, {1, 2, 3, 4})));
        EXPECT_FALSE(contract.renderTexture(texture(4, 4)));
        EXPECT_TRUE(console.lines().empty()) << kind.description;
    }
}

TEST(FilterContract, OnlyBgraFormatsPrepareThePixelBufferPath) {
    for (const auto& kind : kinds()) {
        auto filter = kind.make();
        // A refused format leaves the filter as it was: unprepared, with no input format stored.
        // The same filter can then be prepared with BGRA without a reset in between.
        filter->prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 8, 8), 3);
        EXPECT_FALSE(filter->isPrepared()) << kind.description;
        EXPECT_FALSE(filter->inputFormatDescription());
        EXPECT_FALSE(filter->renderPixelBuffer(solid(8, 8, {1, 2, 3, 4})));

        auto format = bgra(8, 8);
        filter->prepareFilter(format, 3);
        EXPECT_TRUE(filter->isPrepared());
        EXPECT_EQ(filter->inputFormatDescription(), format);
        ASSERT_TRUE(filter->outputFormatDescription());
        EXPECT_EQ(filter->outputFormatDescription()->width, 8);
        EXPECT_TRUE(filter->renderPixelBuffer(solid(8, 8, {1, 2, 3, 4})));
        // Preparing for pixel buffers also enables the texture path where the filter has one. The
        // reverse does not hold, as the next test shows.
        EXPECT_EQ(bool(filter->renderTexture(texture(8, 8))), kind.texturePath) << kind.description;

        // Reset undoes both paths and forgets the format, so a render after it behaves like one on
        // a new filter until the next preparation.
        filter->resetFilter();
        EXPECT_FALSE(filter->isPrepared());
        EXPECT_FALSE(filter->inputFormatDescription());
        EXPECT_FALSE(filter->renderPixelBuffer(solid(8, 8, {1, 2, 3, 4})));
        EXPECT_FALSE(filter->renderTexture(texture(8, 8)));
    }
}

TEST(FilterContract, AfterPrepareTexturesOnlyTheTexturePathWorks) {
    for (const auto& kind : kinds()) {
        foundation::ConsoleCapture console;
        auto filter = kind.make();
        filter->prepareTextures();
        // For a filter without a texture path, prepareTextures changes nothing visible: it stays
        // unprepared and prints no complaint.
        EXPECT_EQ(filter->isPrepared(), kind.texturePath) << kind.description;
        EXPECT_FALSE(filter->renderPixelBuffer(solid(4, 4, {1, 2, 3, 4})));  // no pool
        EXPECT_EQ(bool(filter->renderTexture(texture(4, 4))), kind.texturePath);
        EXPECT_TRUE(console.lines().empty());
    }
}

TEST(FilterContract, AnExhaustedPoolNamesTheFilterAndTheNextRenderAsksAgain) {
    for (const auto& kind : kinds()) {
        auto filter = kind.make();
        filter->prepareFilter(bgra(6, 4), 3);
        auto frame = solid(6, 4, {9, 9, 9, 255});
        // The capture starts after prepareFilter because preparation prints a line about the input
        // format, which would spoil the exact comparison below.
        foundation::ConsoleCapture console;
        filter->skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
        EXPECT_FALSE(filter->renderPixelBuffer(frame));
        EXPECT_EQ(console.lines(),
                  std::vector<std::string>{"Allocation failure: Could not get pixel buffer from pool. (" +
                                           kind.description + ")"});
        // A failed allocation does not undo the preparation. Once the pool can give buffers again,
        // the same filter renders without being prepared anew.
        EXPECT_TRUE(filter->isPrepared());
        filter->skeleton().outputPixelBufferPool()->setExhaustedForTesting(false);
        EXPECT_TRUE(filter->renderPixelBuffer(frame));
    }
}

TEST(FilterContract, AFailedCommandQueueIsReportedOnEveryRenderAndNeverRetried) {
    MonochromeFilter filter;
    filter.prepareFilter(bgra(4, 4), 3);
    auto frame = solid(4, 4, {1, 2, 3, 255});
    foundation::ConsoleCapture console;
    {
        // The fault lasts only for this block. The filter was built and prepared before it, so the
        // queue is evidently requested at the first render, and that one failed attempt decides
        // every render that follows.
        gpu::FaultInjection fault(gpu::Fault::commandQueue);
        EXPECT_FALSE(filter.renderPixelBuffer(frame));
    }
    EXPECT_FALSE(filter.renderPixelBuffer(frame));  // the device could give one now; the filter does not ask
    EXPECT_FALSE(filter.renderTexture(texture(4, 4)));
    // Not even a reset and a new preparation bring the queue back, so the failure lasts for the
    // life of the filter object.
    filter.resetFilter();
    filter.prepareFilter(bgra(4, 4), 3);
    // Drops the messages of the earlier renders and the format line of the second preparation,
    // leaving exactly one line for the next render to produce.
    console.clear();
    EXPECT_FALSE(filter.renderPixelBuffer(frame));
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Failed to create a Metal command queue."});
    // Two pixel buffer renders failed before the second preparation, yet the count is 1: it covers
    // only the failure since then.
    EXPECT_EQ(filter.skeleton().textureCache()->flushCount(), 1);
    EXPECT_TRUE(filter.isPrepared());
}

TEST(FilterContract, MissingCommandBufferOrEncoderPrintsTheQueueMessage) {
    // Both failures print the same text as a missing queue, so the message alone does not tell
    // which of the three steps failed.
    for (auto fault : {gpu::Fault::commandBuffer, gpu::Fault::computeEncoder}) {
        ColorInversionFilter filter;
        filter.prepareFilter(bgra(4, 4), 3);
        foundation::ConsoleCapture console;
        // Injected after preparation and alive until the end of the round, so it covers the render
        // and is gone before the next filter is made.
        gpu::FaultInjection injected(fault);
        EXPECT_FALSE(filter.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
        EXPECT_EQ(console.lines(), std::vector<std::string>{"Failed to create a Metal command queue."});
    }
}

TEST(FilterContract, APipelineThatCannotBeMadeIsReportedOnceAndRendersNothing) {
    foundation::ConsoleCapture console;
    // Held by pointer so that the filter can be constructed inside the fault's scope and still be
    // used after it ends.
    std::unique_ptr<MonochromeFilter> filter;
    {
        gpu::FaultInjection fault(gpu::Fault::pipelineState);
        filter = std::make_unique<MonochromeFilter>();
    }
    // Fatal on purpose, since the next check indexes into the list and needs it to hold a line.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0],
              "Could not create pipeline state: Compute pipeline creation failed for function \"monochromeKernel\" "
              "(injected fault)");
    EXPECT_FALSE(filter->skeleton().computePipelineState());
    // The fault is over by now, but preparing does not try to make the pipeline again, so the
    // texture render still gives nothing.
    filter->prepareTextures();
    EXPECT_FALSE(filter->renderTexture(texture(4, 4)));

    // This reaches the same failure without an injected fault, by naming a kernel the default
    // library does not have. The description text is built from className, so it works even when
    // the kernel is missing.
    static const FilterDescription missing{.className = "GhostFilter", .kernel = "ghostKernel"};
    console.clear();
    ComputeFilter ghost(missing);
    EXPECT_EQ(console.lines(), std::vector<std::string>{
                                   "Could not create pipeline state: no kernel named \"ghostKernel\" in the default library"});
    EXPECT_EQ(ghost.description(), "GhostFilter (Metal)");
    ghost.prepareFilter(bgra(4, 4), 1);
    EXPECT_FALSE(ghost.renderPixelBuffer(solid(4, 4, {1, 1, 1, 1})));
}

TEST(FilterContract, TextureCacheFailuresGiveNothingSilently) {
    CropFilter filter;
    {
        gpu::FaultInjection fault(gpu::Fault::textureCacheCreation);
        filter.prepareFilter(bgra(4, 4), 3);
    }
    EXPECT_TRUE(filter.isPrepared());  // prepared all the same
    foundation::ConsoleCapture console;
    // Preparation succeeded without a texture cache. Pixel buffers need the cache to become
    // textures, so this path fails, while the texture path below still works.
    EXPECT_FALSE(filter.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_TRUE(filter.renderTexture(texture(4, 4)));  // needs no cache

    // Preparing again, now without the fault, supplies the cache that the flush counts below are
    // read from.
    filter.prepareFilter(bgra(4, 4), 3);
    console.clear();  // the preparation's format line
    {
        gpu::FaultInjection fault(gpu::Fault::cacheTexture);
        EXPECT_FALSE(filter.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    }
    EXPECT_EQ(filter.skeleton().textureCache()->flushCount(), 1);
    EXPECT_FALSE(filter.renderPixelBuffer(pix::PixelBuffer::create(4, 4, pix::PixelFormat::yuv420Full)));
    EXPECT_FALSE(filter.renderPixelBuffer(nullptr));
    // Every failed render flushes the cache once: the injected fault made 1, and the frame in the
    // wrong format and the null frame bring it to 3. Neither bad input prints anything or crashes.
    EXPECT_EQ(filter.skeleton().textureCache()->flushCount(), 3);
    EXPECT_TRUE(console.lines().empty());
}

TEST(FilterContract, TheOutputTextureIsKeptPerPreparationAndRemadeForAnotherSize) {
    ColorInversionFilter filter;
    filter.prepareTextures();
    auto first = filter.renderTexture(texture(6, 4));
    ASSERT_TRUE(first);
    // The very same texture comes back, so a second render of equal size overwrites what the
    // caller got from the first. Anyone who needs the earlier result must copy it before rendering
    // again.
    EXPECT_EQ(filter.renderTexture(texture(6, 4)), first);
    // A larger input must not be written into the smaller texture.
    auto larger = filter.renderTexture(texture(9, 7));
    ASSERT_TRUE(larger);
    EXPECT_NE(larger, first);
    EXPECT_EQ(larger->width(), 9);
    EXPECT_EQ(larger->height(), 7);
    auto bgraInput = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::bgra8Unorm, 9, 7, 3});
    // The size is still 9 x 7 and only the format differs, so a kept texture is reused only if
    // both size and format match the input.
    auto reformatted = filter.renderTexture(bgraInput);
    EXPECT_EQ(reformatted->pixelFormat(), gpu::PixelFormat::bgra8Unorm);

    filter.resetFilter();
    filter.prepareTextures();
    auto again = filter.renderTexture(texture(9, 7));
    EXPECT_NE(again, reformatted);

    foundation::ConsoleCapture console;
    filter.resetFilter();
    filter.prepareTextures();
    // Made before the fault begins, because the fault hits the creation of any texture and would
    // otherwise break the input instead of the output.
    auto small = texture(3, 3);
    {
        gpu::FaultInjection fault(gpu::Fault::newTexture);
        EXPECT_FALSE(filter.renderTexture(small));
    }
    EXPECT_EQ(console.lines(), std::vector<std::string>{"can not create outputTexture"});
    // Unlike the command queue, a failed output texture is not remembered, so the filter recovers
    // without a reset.
    EXPECT_TRUE(filter.renderTexture(small));  // the next call tries again
}

TEST(FilterContract, OutputBuffersKeepThePreparedSizeWhateverTheInput) {
    CropFilter crop;  // its 300 x 300 rectangle is larger than the frame
    crop.prepareFilter(bgra(64, 48), 3);
    auto out = crop.renderPixelBuffer(solid(64, 48, {5, 6, 7, 255}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 64);
    EXPECT_EQ(out->height(), 48);
    EXPECT_EQ(out->format(), pix::PixelFormat::bgra32);
    // Frames of another size still render into the prepared size, checked.
    for (auto [w, h] : {std::pair{20, 10}, {100, 90}}) {
        // One size is smaller than the prepared 64 x 48 and one is larger. The pixel checked is
        // (0, 0) because it lies inside the input in both cases.
        auto other = crop.renderPixelBuffer(solid(w, h, {5, 6, 7, 255}));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->width(), 64);
        EXPECT_EQ(testframes::at(*other, 0, 0), (testframes::RGBA{5, 6, 7, 255}));
    }
}

TEST(FilterDescriptions, EveryRowOfTheTableIsConsistent) {
    // Each row must yield an empty list of problems, so a new filter description with a misspelt
    // buffer name fails here instead of at render time.
    for (const auto* row : core_filters::all())
        EXPECT_EQ(descriptionProblems(*row), std::vector<std::string>{}) << row->className;
    FilterDescription typo{.className = "T", .kernel = "colorInversionKernel", .buffers = {"intensty"}};
    // Only the first problem is compared, which leaves room for the checker to report more about
    // the same description.
    EXPECT_EQ(descriptionProblems(typo).front(), "T: buffer \"intensty\" names no parameter");
    // The two parameters share a name but differ in value, so the duplicate is recognised by name
    // alone.
    FilterDescription twice{
        .className = "T", .kernel = "colorInversionKernel", .parameters = {{"a", 1.0f}, {"a", 0.5f}}, .buffers = {}};
    EXPECT_EQ(descriptionProblems(twice), std::vector<std::string>{"T: parameter \"a\" is declared twice"});
}

}  // namespace
