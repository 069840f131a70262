// Casablanca and SevenSamurai: three passes on live frames, the result from
// the dilation's pool, the plain look on stills.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "filters/film_effects/dilation_filter.h"
#include "filters/titles/film_titles.h"
#include "platform/foundation/console.h"
#include "tests/filters/looks/look_checks.h"

namespace {

using namespace quorin;
using lookchecks::bytesOf;
using testframes::bgra;

// One look under test. The name doubles as the expected label and kernel of the look's own pass,
// and make builds a fresh look, so no state passes from one loop turn to the next.
struct Kind {
    std::string name;
    std::function<std::unique_ptr<DilatedLookFilter>()> make;
};

// The list is built on the first call and kept for the whole run, so the returned reference stays
// good in every loop.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list{{"Casablanca", [] { return std::make_unique<Casablanca>(); }},
                                        {"SevenSamurai", [] { return std::make_unique<SevenSamurai>(); }}};
    return list;
}

// Dark with a bright bar, so dilation shows.
testframes::RGBA scene(int x, int y) {
    // The bar is one pixel wide, at column 3 in rows 2 to 4. That leaves (4, 3) dark but touching
    // the bar and (0, 0) well away from it, the two places the still test compares.
    return x == 3 && y >= 2 && y <= 4 ? testframes::RGBA{250, 250, 250, 255} : testframes::RGBA{30, 40, 50, 255};
}

// Textures are compared by their contents pointer: equal pointers mean that two passes, or a pass
// and a pixel buffer, share the same memory. Texture 0 is a pass's output and texture 1 its input.
TEST(DilatedLooks, ThreePassesAndTheResultComesFromTheDilationsPool) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto look = kind.make();
        look->prepareFilter(bgra(8, 6), 3);  // the dilation still gets a pool of 2
        auto frame = testframes::frame(8, 6, scene);
        foundation::ConsoleCapture console;
        // The recorder starts after prepareFilter, so the count below holds rendering passes only.
        gpu::TraceRecorder trace;
        auto out = look->renderPixelBuffer(frame);
        ASSERT_TRUE(out);
        auto passes = trace.passes();
        // This stops the case before the indexing below could run past the end of the list.
        ASSERT_EQ(passes.size(), 3u);
        EXPECT_EQ(passes[0].label, kind.name);
        EXPECT_EQ(passes[0].kernel, kind.name);
        EXPECT_EQ(passes[0].texture(1)->contents, frame->baseAddress());
        EXPECT_EQ(passes[0].texture(2)->label, "epic_1_matrix");
        EXPECT_EQ(passes[0].buffer(0)->as<float>(), 1.0f);
        const char* labels[] = {"DilationSinglePassFilter", "DilationFilter"};
        // Pass 0 is the look itself, so the dilation's labels are found at p - 1: pass 1 is the
        // single-pass filter and pass 2 the DilationFilter.
        for (int p = 1; p <= 2; ++p) {
            EXPECT_EQ(passes[p].label, labels[p - 1]);
            EXPECT_EQ(passes[p].kernel, "dilationKernel");
            EXPECT_EQ(passes[p].texture(1)->contents, passes[p - 1].texture(0)->contents);  // each reads the last
            EXPECT_EQ(passes[p].buffer(0)->bytes, bytesOf(std::int64_t{0}));
            // The two dilation passes run the same kernel and differ in this one byte, 0 in pass 1
            // and 1 in pass 2.
            EXPECT_EQ(passes[p].buffer(1)->bytes, lookchecks::Bytes{std::uint8_t(p == 2)});
        }
        EXPECT_EQ(passes[2].texture(0)->contents, out->baseAddress());
        // Not one of the look's own buffers: those are all back in its pool.
        EXPECT_EQ(look->skeleton().outputPixelBufferPool()->buffersOut(), 0);
        ASSERT_TRUE(look->dilation());
        EXPECT_EQ(look->dilation()->skeleton().outputPixelBufferPool()->attributes().minimumBufferCount, 2);
        EXPECT_EQ(out->width(), 8);
        EXPECT_EQ(out->height(), 6);
        EXPECT_EQ(out->format(), pix::PixelFormat::bgra32);

        // The next frame dilates the same way and builds nothing more.
        console.clear();
        trace.clear();
        // The first result is let go before the second render, so that it no longer holds a buffer
        // of the dilation's small pool.
        out.reset();
        ASSERT_TRUE(look->renderPixelBuffer(frame));
        EXPECT_TRUE(console.lines().empty());
        // The list is fetched again because the earlier copy still describes the first frame.
        passes = trace.passes();
        ASSERT_EQ(passes.size(), 3u);
        EXPECT_EQ(passes[2].buffer(1)->bytes, lookchecks::Bytes{1});
    }
}

TEST(DilatedLooks, StillsGetThePlainLookAndFramesTheDilatedOne) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto look = kind.make();
        look->prepareFilter(bgra(8, 6), 3);
        auto frame = look->renderPixelBuffer(testframes::frame(8, 6, scene));
        ASSERT_TRUE(frame);
        // The same look object goes over from frames to stills here, and the change drops its
        // dilation. The frame rendered before stays held for the comparison.
        look->prepareTextures();
        EXPECT_FALSE(look->dilation());
        auto still = look->renderTexture(testframes::rgbaTexture(8, 6, scene));
        ASSERT_TRUE(still);
        // Beside the bar, the frame glows and the still does not.
        auto glow = testframes::at(*frame, 4, 3), plain = testframes::at(*still, 4, 3);
        // The source is dark at (4, 3), so only light spread from the bar can lift the frame this
        // far above the still.
        EXPECT_GT(glow[0], plain[0] + 60);
        auto far = testframes::at(*frame, 0, 0), farStill = testframes::at(*still, 0, 0);
        // Away from the bar both paths give nearly the same colour; the 12 codes leave room for
        // small differences between them.
        EXPECT_NEAR(far[0], farStill[0], 12);
    }
}

TEST(DilatedLooks, UnpreparedOrPreparedForStillsTheyDilateNothing) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto look = kind.make();
        auto frame = testframes::frame(8, 6, scene);
        // One recorder spans the whole case, refused renders included, so the final count also
        // shows that the refusals committed no pass.
        gpu::TraceRecorder trace;
        EXPECT_FALSE(look->renderPixelBuffer(frame));
        look->prepareFilter(bgra(8, 6), 3);
        ASSERT_TRUE(look->renderPixelBuffer(frame));
        look->resetFilter();
        EXPECT_FALSE(look->dilation());
        EXPECT_FALSE(look->renderPixelBuffer(frame));
        // Preparing for stills does not make the look ready for frames: the render that follows is
        // still refused.
        look->prepareTextures();
        EXPECT_FALSE(look->renderPixelBuffer(frame));
        EXPECT_FALSE(look->dilation());
        EXPECT_EQ(trace.passes().size(), 3u);  // the one prepared frame only
    }
}

TEST(DilatedLooks, WhenTheDilationGivesNothingTheLookGivesNothingAfterItsOwnPass) {
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto look = kind.make();
        look->prepareFilter(bgra(8, 6), 3);
        auto frame = testframes::frame(8, 6, scene);
        // One good frame comes first, so that the look has a dilation whose pool the next line can
        // mark as exhausted.
        ASSERT_TRUE(look->renderPixelBuffer(frame));
        look->dilation()->skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
        // Capture and recorder start after the good frame and see only the failing one.
        foundation::ConsoleCapture console;
        gpu::TraceRecorder trace;
        EXPECT_FALSE(look->renderPixelBuffer(frame));
        // The whole list is compared, so a second line would fail the test too. The name in
        // brackets shows that the dilation's pool ran dry and not the look's.
        EXPECT_EQ(console.lines(), std::vector<std::string>{
                                       "Allocation failure: Could not get pixel buffer from pool. (DilationFilter (Metal))"});
        ASSERT_EQ(trace.passes().size(), 1u);  // the look's own pass was committed
        EXPECT_EQ(trace.passes()[0].label, kind.name);
    }
}

}  // namespace
