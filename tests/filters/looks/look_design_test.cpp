// The look shape as the named colour looks show it: a look is its row, an
// unavailable look stays unprepared and says why, and the camera's
// black-and-white renderers are one per path.
#include <gtest/gtest.h>

#include "filters/looks/filter_catalogue.h"
#include "filters/looks/named_colour_looks.h"
#include "platform/foundation/console.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::bgra;
using testframes::solid;

TEST(LookDesign, ALookIsItsRow) {
    Xpro2Filter look;
    EXPECT_EQ(look.description(), "Xpro2Filter (Metal)");
    EXPECT_EQ(look.filterCode(), 78);
    EXPECT_EQ(&look.lookDescription(), &Xpro2Filter::row());
    EXPECT_FALSE(look.unavailableReason());
    look.prepareFilter(bgra(6, 4), 3);
    gpu::TraceRecorder trace;
    ASSERT_TRUE(look.renderPixelBuffer(solid(6, 4, {200, 120, 40, 255})));
    auto pass = trace.passes().at(0);
    EXPECT_EQ(pass.label, "Xpro2Filter");
    EXPECT_EQ(pass.kernel, "xpro2Lookup");
    ASSERT_EQ(pass.buffers.size(), 1u);
    EXPECT_EQ(pass.buffer(0)->as<float>(), 1.0f);
}

TEST(LookDesign, ALookWithoutItsKernelIsMadeButStaysUnpreparedAndSaysWhy) {
    foundation::ConsoleCapture console;
    ClarendonFilter look;
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "Could not create pipeline state: no kernel named \"\" in the default library"}));
    EXPECT_EQ(look.unavailableReason(), "ClarendonFilter names no kernel");
    look.prepareFilter(bgra(4, 4), 3);
    EXPECT_FALSE(look.isPrepared());
    look.prepareTextures();
    EXPECT_FALSE(look.isPrepared());
    EXPECT_FALSE(look.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_EQ(console.lines().size(), 1u);  // nothing more: no format line, no per-frame noise
}

TEST(LookDesign, TheBlackAndWhiteRenderersAreOnePerPath) {
    auto renderers = makeBlackAndWhiteRenderers();
    ASSERT_TRUE(renderers.video && renderers.photo);
    EXPECT_NE(renderers.video, renderers.photo);
    EXPECT_EQ(renderers.video->description(), "BWFilter (Metal)");
    EXPECT_EQ(float(renderers.video->intensity), 0.0f);

    // A still taken between two frames prepares, renders and resets the
    // photo renderer; the live renderer keeps its preparation and its pool.
    renderers.video->prepareFilter(bgra(4, 4), 3);
    auto frame = solid(4, 4, {90, 160, 30, 255});
    ASSERT_TRUE(renderers.video->renderPixelBuffer(frame));
    renderers.photo->prepareTextures();
    auto still = testframes::rgbaTexture(4, 4, [](int, int) { return testframes::RGBA{90, 160, 30, 255}; });
    ASSERT_TRUE(renderers.photo->renderTexture(still));
    renderers.photo->resetFilter();
    EXPECT_TRUE(renderers.video->isPrepared());
    EXPECT_TRUE(renderers.video->renderPixelBuffer(frame));
}

}  // namespace
