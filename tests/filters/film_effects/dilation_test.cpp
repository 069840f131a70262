// The dilation filters: defaults, the two passes of DilationFilter with
// their bindings, their failures, and what the kernel does to bright detail.
#include <gtest/gtest.h>

#include "filters/film_effects/dilation_filter.h"
#include "platform/foundation/console.h"
#include "tests/filters/core/frames.h"
#include "tests/filters/looks/look_checks.h"

namespace {

using namespace quorin;
using lookchecks::bytesOf;
using testframes::bgra;

// A dark frame with one bright pixel at (px, py).
pix::PixelBufferRef spot(int w, int h, int px, int py) {
    // The levels leave a wide gap on purpose: red is 250 at the spot and 10 elsewhere, so the
    // tests below can use 100 as the line between reached and untouched pixels even when the grown
    // spot gets dimmer. Alpha is 255 throughout.
    return testframes::frame(w, h, [&](int x, int y) {
        return x == px && y == py ? testframes::RGBA{250, 200, 150, 255} : testframes::RGBA{10, 10, 10, 255};
    });
}

TEST(Dilation, BothFiltersStartWithTheirDefaultsAndHaveNoTexturePath) {
    DilationFilter two;
    DilationSinglePassFilter one;
    EXPECT_EQ(two.description(), "DilationFilter (Metal)");
    EXPECT_EQ(one.description(), "DilationSinglePassFilter (Metal)");
    // The cast is needed because the elements of a braced list in a range-for must have one type.
    // It also shows that DilationFilter derives from DilationSinglePassFilter, so both go through
    // the same checks of inherited fields.
    for (DilationSinglePassFilter* f : {static_cast<DilationSinglePassFilter*>(&two), &one}) {
        EXPECT_FALSE(f->isVertical);
        EXPECT_EQ(std::int64_t(f->pixelRadius), 0);
        EXPECT_EQ(float(f->intensity), 1.0f);
        EXPECT_EQ(float(f->threshold), 0.2f);
        // Called on a new filter, this must not count as preparation. The same call after
        // prepareFilter must not undo it either, so it is tried in both states.
        f->prepareTextures();
        EXPECT_FALSE(f->isPrepared());
        f->prepareFilter(bgra(4, 4), 2);
        ASSERT_TRUE(f->isPrepared());
        f->prepareTextures();  // changes nothing
        EXPECT_TRUE(f->isPrepared());
        auto still = testframes::rgbaTexture(4, 4, [](int, int) { return testframes::RGBA{1, 2, 3, 4}; });
        EXPECT_FALSE(f->renderTexture(still));
    }
}

TEST(Dilation, TheFirstPassRunsWithDefaultsAndTheSecondWithTheFiltersOwnValues) {
    DilationFilter dilation;
    foundation::ConsoleCapture console;
    // The capture above is already running, so both preparation lines are caught here. The same
    // two lines are counted again after the render, where a third would mean that a pool had been
    // set up per frame.
    dilation.prepareFilter(bgra(6, 4), 2);
    // The first pass's single-pass filter is prepared with it, with a pool of its own.
    const std::string prepared = "inputFormatDescription :  " + bgra(6, 4)->text();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{prepared, prepared}));
    // ASSERT rather than EXPECT, since the next line dereferences the first pass.
    ASSERT_TRUE(dilation.firstPass());
    EXPECT_TRUE(dilation.firstPass()->isPrepared());
    // Set after preparation, so the new values can reach the kernel only if they are read at
    // render time. Radius 3 must arrive as the eight bytes of a 64-bit integer and the direction
    // as one byte, both in the second pass only.
    dilation.pixelRadius = std::int64_t{3};
    dilation.isVertical = true;
    auto frame = spot(6, 4, 2, 1);
    gpu::TraceRecorder trace;
    auto out = dilation.renderPixelBuffer(frame);
    ASSERT_TRUE(out);
    EXPECT_EQ(console.lines().size(), 2u);  // nothing more to prepare per frame
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].label, "DilationSinglePassFilter");
    EXPECT_EQ(passes[1].label, "DilationFilter");
    for (const auto& pass : passes) {
        EXPECT_EQ(pass.kernel, "dilationKernel");
        EXPECT_EQ(pass.textures.size(), 2u);
        // Stops the test before the buffer lookups below dereference a slot that was not bound.
        ASSERT_EQ(pass.buffers.size(), 2u);
    }
    EXPECT_EQ(passes[0].texture(1)->contents, frame->baseAddress());
    EXPECT_EQ(passes[0].buffer(0)->bytes, bytesOf(std::int64_t{0}));
    EXPECT_EQ(passes[0].buffer(1)->bytes, lookchecks::Bytes{0});
    EXPECT_EQ(passes[1].texture(1)->contents, passes[0].texture(0)->contents);  // reads the first pass's result
    EXPECT_EQ(passes[1].texture(0)->contents, out->baseAddress());
    EXPECT_EQ(passes[1].buffer(0)->bytes, bytesOf(std::int64_t{3}));
    EXPECT_EQ(passes[1].buffer(1)->bytes, lookchecks::Bytes{1});
    EXPECT_EQ(out->width(), 6);
    EXPECT_EQ(out->height(), 4);
}

TEST(Dilation, NothingWithoutAPoolOrWhenEitherPoolGivesNoBuffer) {
    DilationFilter dilation;
    auto frame = spot(4, 4, 1, 1);
    foundation::ConsoleCapture console;
    EXPECT_FALSE(dilation.renderPixelBuffer(frame));
    // A format the filter does not accept leaves it unprepared, just like a filter that was never
    // prepared, and rendering gives an empty result in both cases.
    dilation.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 4, 4), 2);
    EXPECT_FALSE(dilation.isPrepared());
    EXPECT_FALSE(dilation.renderPixelBuffer(frame));

    dilation.prepareFilter(bgra(4, 4), 2);
    // Only the filter's own output pool is exhausted here, not the pool of its first pass.
    dilation.skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
    // Drops the lines logged by the preparation, so the exact comparison below sees just the
    // message of the failed render.
    console.clear();
    gpu::TraceRecorder trace;
    EXPECT_FALSE(dilation.renderPixelBuffer(frame));
    // Claimed before the first pass: no single-pass filter was made.
    EXPECT_EQ(console.lines(), std::vector<std::string>{
                                   "Allocation failure: Could not get pixel buffer from pool. (DilationFilter (Metal))"});
    EXPECT_TRUE(trace.passes().empty());
    dilation.skeleton().outputPixelBufferPool()->setExhaustedForTesting(false);
    // The exhausted pool cost one frame, not the preparation: the same filter renders again
    // without another prepareFilter. The returned buffer lives only until the end of this
    // statement, which is why the count of buffers out can be zero right after it.
    EXPECT_TRUE(dilation.renderPixelBuffer(frame));
    EXPECT_EQ(dilation.skeleton().outputPixelBufferPool()->buffersOut(), 0);  // the claim went back
}

TEST(Dilation, BrightDetailGrowsAlongTheChosenDirectionByTheRadius) {
    // Radius 0 still grows the spot by one pixel each way, so reach equals the radius only from 1
    // upward in these cases: 0 gives 1, 2 gives 2 and 3 gives 3.
    struct Case {
        std::int64_t radius;
        bool vertical;
        int reach;  // how far the spot grows each way
    } cases[] = {{0, false, 1}, {0, true, 1}, {2, false, 2}, {3, true, 3}};
    for (const auto& c : cases) {
        DilationSinglePassFilter pass;
        pass.prepareFilter(bgra(9, 9), 2);
        pass.pixelRadius = c.radius;
        pass.isVertical = c.vertical;
        auto out = pass.renderPixelBuffer(spot(9, 9, 4, 4));
        ASSERT_TRUE(out);
        // From the centre at 4, offsets -4 to 4 cover coordinates 0 to 8, the full width or height
        // of the 9 x 9 frame. With reach 3, the pixels at offsets -4 and 4 must stay dark.
        for (int d = -4; d <= 4; ++d) {
            auto along = c.vertical ? testframes::at(*out, 4, 4 + d) : testframes::at(*out, 4 + d, 4);
            auto across = c.vertical ? testframes::at(*out, 4 + d, 4) : testframes::at(*out, 4, 4 + d);
            bool reached = std::abs(d) <= c.reach;
            EXPECT_EQ(along[0] > 100, reached) << "radius " << c.radius << " offset " << d;
            // Offset 0 is the spot itself, which lies on both lines and stays bright. Everywhere
            // else the line across the direction must keep the exact background value, 10.
            if (d != 0) {
                EXPECT_EQ(across[0], 10) << "radius " << c.radius << " offset " << d;
                if (reached) {
                    EXPECT_LT(along[0], 250);  // a little dimmer further out
                }
            }
        }
        EXPECT_EQ(testframes::at(*out, 4, 4), (testframes::RGBA{250, 200, 150, 255}));
    }
}

TEST(Dilation, ReadsAndWritesStayOnTheImagesWhateverTheGrid) {
    // A spot in the corner, a frame much smaller than one threadgroup, and
    // an input larger than the prepared output.
    DilationFilter dilation;
    dilation.prepareFilter(bgra(3, 2), 2);
    // A radius far beyond the two rows of the frame makes the second pass sample well past the
    // edges.
    dilation.pixelRadius = std::int64_t{64};
    dilation.isVertical = true;
    auto out = dilation.renderPixelBuffer(spot(3, 2, 0, 0));
    ASSERT_TRUE(out);
    EXPECT_GT(testframes::at(*out, 1, 1)[0], 100);  // one across (first pass), then all the way down
    // The first pass carries the spot from column 0 to column 1 and no further, and the vertical
    // pass cannot move it sideways, so column 2 keeps the background.
    EXPECT_EQ(testframes::at(*out, 2, 1)[0], 10);
    DilationSinglePassFilter pass;
    pass.prepareFilter(bgra(3, 2), 2);
    // The spot at (6, 4) lies outside the 3 x 2 output, so only the success of the render is
    // checked, not its pixels.
    EXPECT_TRUE(pass.renderPixelBuffer(spot(7, 5, 6, 4)));
}

}  // namespace
