// The two-pass dilation: its passes' order and what each binds.
#include <gtest/gtest.h>

#include "filters/film_effects/dilation_filter.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;

TEST(DilationPasses, TheFirstPassIsHorizontalWithRadiusZeroTheSecondTheFiltersOwn) {
    // The cases separate the two settings. {0, true} changes only the direction, {3, false} only
    // the radius, {5, true} both, so a value leaking from the filter into its first pass shows up
    // in at least one of them.
    struct Case {
        std::int64_t radius;
        bool vertical;
    } cases[] = {{0, true}, {3, false}, {5, true}};
    auto input = solid(8, 6, {10, 200, 30, 255});
    for (const auto& c : cases) {
        DilationFilter filter;
        filter.prepareFilter(bgra(8, 6), 2);
        filter.pixelRadius = c.radius;
        filter.isVertical = c.vertical;
        // Made anew for each case and after preparation, so indices 0 and 1 below belong to this
        // render alone.
        gpu::TraceRecorder trace;
        auto output = filter.renderPixelBuffer(input);
        ASSERT_TRUE(output);
        auto passes = trace.passes();
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(passes[0].label, "DilationSinglePassFilter");
        EXPECT_EQ(passes[1].label, "DilationFilter");
        for (const auto& pass : passes) EXPECT_EQ(pass.kernel, "dilationKernel");
        EXPECT_EQ(passes[0].buffer(0)->as<std::int64_t>(), 0);
        EXPECT_EQ(passes[0].buffer(1)->bytes, std::vector<std::uint8_t>{0});
        EXPECT_EQ(passes[1].buffer(0)->as<std::int64_t>(), c.radius);
        // The flag is bound as a single byte, 1 for vertical and 0 for horizontal. For {5, true}
        // the first pass must bind 0 and {0}, the second 5 and {1}.
        EXPECT_EQ(passes[1].buffer(1)->bytes, std::vector<std::uint8_t>{std::uint8_t(c.vertical)});
        // The second pass reads what the first wrote, into the filter's own buffer.
        EXPECT_EQ(passes[0].texture(1)->contents, input->baseAddress());
        EXPECT_EQ(passes[1].texture(1)->contents, passes[0].texture(0)->contents);
        EXPECT_EQ(passes[1].texture(0)->contents, output->baseAddress());
    }
}

TEST(DilationPasses, NoTexturePathAndNothingWhenThePassesCannotRun) {
    DilationFilter filter;
    filter.prepareTextures();
    EXPECT_FALSE(filter.isPrepared());
    auto texture = testframes::rgbaTexture(4, 4, [](int, int) { return testframes::RGBA{}; });
    EXPECT_FALSE(filter.renderTexture(texture));
    // Now the filter is prepared for pixel buffers, so the second refusal comes from the lack of a
    // texture path and not from missing preparation.
    filter.prepareFilter(bgra(4, 4), 2);
    EXPECT_FALSE(filter.renderTexture(texture));
    gpu::TraceRecorder trace;
    {
        gpu::FaultInjection noEncoder(gpu::Fault::computeEncoder);
        EXPECT_FALSE(filter.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    }
    // The encoder fault stops the render at its first pass: neither pass is recorded, and no
    // half-finished frame is returned.
    EXPECT_TRUE(trace.passes().empty());
}

}  // namespace
