/*
 * Checks how camera frames reach the screen: the fitting arithmetic, the Metal view that draws
 * frames itself, the view that shows a session's preview layer, and two gradient strips. The
 * drawing tests use small frames, red on the left and blue on the right, so that a few pixels
 * reveal mirroring and bars. The Metal view needs preparation, drawing switched on, a frame and a
 * size before drawFrame() succeeds, and the tests take these away one at a time. A manual clock
 * and manual frame delivery decide when anything refreshes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "capture/gradient_views.h"
#include "capture/preview_metal_view.h"
#include "capture/preview_view.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "platform/ui/window_display.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

using quorin::PreviewRotation;

// The results are the shares of the view that the frame covers. For 1920 x 1080 in 390 x 844 the
// scale is 390 / 1920, the height becomes 219.4 and 219.4 / 844 is 0.25993. A quarter turn swaps
// the sides: 1920 x 390 / 1080 is 693.3, or 0.82148 of the height. An empty frame gives 1 and 1
// instead of dividing by zero.
TEST(PreviewGeometry, FitsTheFrameWholeAndCentred) {
    struct Case {
        int w, h;
        double bw, bh;
        PreviewRotation rotation;
        float x, y;
    } cases[] = {
        {1920, 1080, 390, 844, PreviewRotation::rotate0Degrees, 1, 0.25993f},
        {1920, 1080, 390, 844, PreviewRotation::rotate90Degrees, 1, 0.82148f},
        {1080, 1920, 390, 844, PreviewRotation::rotate0Degrees, 1, 0.82148f},
        {0, 0, 390, 844, PreviewRotation::rotate0Degrees, 1, 1},
    };
    for (const auto& c : cases) {
        auto g = quorin::previewGeometry(c.w, c.h, c.bw, c.bh, false, c.rotation);
        EXPECT_NEAR(g.x, c.x, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(g.y, c.y, 1e-4) << c.w << "x" << c.h;
        // The corners lie symmetrically around zero, so a share of 1 reaches from -1 to 1.
        EXPECT_EQ(g.vertices[0][0], -g.x);
        EXPECT_EQ(g.vertices[3][1], g.y);
    }
    auto mirrored = quorin::previewGeometry(1920, 1080, 390, 844, true, PreviewRotation::rotate0Degrees);
    EXPECT_EQ(mirrored.vertices[0][0], 1.f);  // left and right swap
    // A turn shows in the texture coordinates, which pick the part of the frame that lands on each
    // corner.
    auto turned = quorin::previewGeometry(1920, 1080, 390, 844, false, PreviewRotation::rotate90Degrees);
    EXPECT_EQ(turned.textureCoordinates[0][0], 1.f);
    EXPECT_EQ(turned.textureCoordinates[1][1], 0.f);
}

TEST(PreviewMetalView, DrawsTheLatestFrameLetterBoxedAndMirrored) {
    quorin::PreviewMetalView view;
    // A 16 x 9 frame across 39 pixels is about 22 rows high, leaving bars of about 31 rows. Row 2
    // is therefore bar and row 42 picture.
    auto target = pix::PixelBuffer::create(39, 84, pix::PixelFormat::bgra32);
    // Without a frame there is nothing to draw, and the call says so.
    EXPECT_FALSE(view.draw(*target));
    // Left half red, right half blue.
    auto frame = pix::PixelBuffer::create(16, 9, pix::PixelFormat::bgra32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x) {
            // The bytes run blue, green, red, alpha. That is why the checks below read offset 2
            // for red and offset 0 for blue.
            std::uint8_t px[4] = {static_cast<std::uint8_t>(x < 8 ? 0 : 255), 0, static_cast<std::uint8_t>(x < 8 ? 255 : 0), 255};
            std::memcpy(frame->row(y) + x * 4, px, 4);
        }
    view.setMirroring(false);
    view.setPixelBuffer(frame);
    ASSERT_TRUE(view.draw(*target));
    EXPECT_EQ(target->row(2)[2], 0);           // bars above and below
    EXPECT_EQ(target->row(42)[2 * 4 + 2], 255);  // red on the left
    EXPECT_EQ(target->row(42)[36 * 4 + 0], 255);  // blue on the right
    // The same frame is drawn again with its sides swapped, so column 2 turns from red to blue.
    view.setMirroring(true);
    ASSERT_TRUE(view.draw(*target));
    EXPECT_EQ(target->row(42)[2 * 4 + 0], 255);
    // Clearing drops the frame, and the view refuses to draw as it did at the start.
    view.clear();
    EXPECT_FALSE(view.draw(*target));
}

// A frame whose left half is red and right half blue.
pix::PixelBufferRef twoColourFrame(int width = 16, int height = 9) {
    auto frame = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The division rounds down, so an odd width gives its middle column to blue.
            const bool left = x < width / 2;
            std::uint8_t px[4] = {static_cast<std::uint8_t>(left ? 0 : 255), 0, static_cast<std::uint8_t>(left ? 255 : 0), 255};
            // Each row's start comes from row(y), so the copy does not depend on rows being packed
            // without padding.
            std::memcpy(frame->row(y) + x * 4, px, 4);
        }
    return frame;
}

// Gives each test a view of 39 x 84 points at scale 1, so points and drawable pixels are the same.
// Mirroring is off until a test turns it on.
class MetalPreviewDrawing : public ::testing::Test {
protected:
    MetalPreviewDrawing() {
        view->setFrame(ui::Rect(0, 0, 39, 84));
        view->setContentScaleFactor(1);
        view->setMirroring(false);
    }
    // Red and blue of the drawable's middle row at its left and right ends.
    std::pair<std::uint8_t, std::uint8_t> leftRedRightBlue() const {
        // Needs a successful draw first, since the drawable is dereferenced.
        auto d = view->currentDrawable();
        const auto* row = d->row(d->height() / 2);
        // Reads two pixels in from each edge, columns 2 and 36 at a width of 39. An unmirrored
        // frame gives 255 and 255, a mirrored one 0 and 0.
        return {row[2 * 4 + 2], row[(d->width() - 3) * 4 + 0]};
    }
    // Declared before the view, so it exists when the view is made and is destroyed after it.
    dispatch::ManualClock clock;
    std::shared_ptr<quorin::PreviewMetalView> view = ui::make<quorin::PreviewMetalView>();
};

TEST_F(MetalPreviewDrawing, DrawsOnlyOncePreparedWhileDrawingAndWithAFrame) {
    view->setPixelBuffer(twoColourFrame());
    EXPECT_FALSE(view->isViewReady());
    EXPECT_FALSE(view->drawFrame());  // not drawing after creation
    EXPECT_FALSE(view->layer().contents());

    // Preparation also switches drawing on and makes the texture cache, so the frame set earlier
    // can now be drawn.
    view->prepareDrawing();
    EXPECT_TRUE(view->isViewReady());
    EXPECT_TRUE(view->isDrawing());
    ASSERT_TRUE(view->textureCache());
    ASSERT_TRUE(view->drawFrame());
    EXPECT_EQ(leftRedRightBlue(), (std::pair<std::uint8_t, std::uint8_t>{255, 255}));
    ASSERT_TRUE(view->layer().contents());
    EXPECT_EQ(view->layer().contents()->size(), (ui::Size{39, 84}));

    // A dropped cache is made again by the next draw; a second preparation changes nothing.
    view->setTextureCache(nullptr);
    view->prepareDrawing();
    // The second preparation leaves the cache missing, which shows that it does not repeat its
    // work.
    EXPECT_FALSE(view->textureCache());
    EXPECT_TRUE(view->drawFrame());
    EXPECT_TRUE(view->textureCache());

    view->setDrawing(false);
    EXPECT_FALSE(view->drawFrame());
    // Drawing is switched on again before the frame is cleared, so that the missing frame is the
    // reason for the next refusal. The frame is put back before the size goes to zero for the same
    // reason.
    view->setDrawing(true);
    view->clear();
    EXPECT_FALSE(view->drawFrame());
    view->setPixelBuffer(twoColourFrame());
    view->setFrame(ui::Rect(0, 0, 0, 0));  // no drawable
    EXPECT_FALSE(view->drawFrame());
}

TEST_F(MetalPreviewDrawing, RebuildsTheGeometryOnlyWhenItsInputsChange) {
    view->prepareDrawing();
    view->setPixelBuffer(twoColourFrame());
    ASSERT_TRUE(view->drawFrame());
    ASSERT_TRUE(view->drawFrame());
    // Two draws with the same inputs share one build.
    EXPECT_EQ(view->geometryBuilds(), 1);
    // Mirroring without a new frame takes effect at the next refresh.
    view->setMirroring(true);
    ASSERT_TRUE(view->drawFrame());
    EXPECT_EQ(view->geometryBuilds(), 2);
    EXPECT_EQ(leftRedRightBlue(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    view->setFrame(ui::Rect(0, 0, 60, 84));
    ASSERT_TRUE(view->drawFrame());
    // The new frame has the same 16 : 9 shape, but its size is an input too, so it still causes a
    // build.
    view->setPixelBuffer(twoColourFrame(32, 18));
    ASSERT_TRUE(view->drawFrame());
    view->setRotation(quorin::PreviewRotation::rotate90Degrees);
    ASSERT_TRUE(view->drawFrame());
    // One build for the first draw, then one each for mirroring, the wider view, the larger frame
    // and the rotation.
    EXPECT_EQ(view->geometryBuilds(), 5);
    const auto& in = view->geometryInputs();
    EXPECT_EQ(in.textureWidth, 32);
    EXPECT_EQ(in.textureRotation, quorin::PreviewRotation::rotate90Degrees);
    EXPECT_EQ(in.internalBounds, ui::Rect(0, 0, 60, 84));
    // Raw values run from 0 to 3. A value of 4 gives no rotation, and 3 gives the last one.
    EXPECT_FALSE(quorin::previewRotation(4));
    EXPECT_EQ(quorin::previewRotation(3), quorin::PreviewRotation::rotate270Degrees);
}

TEST_F(MetalPreviewDrawing, FailuresPrintFlushTheCacheAndDrawNothing) {
    // Starts before the first failure so that the messages of all three are captured.
    foundation::ConsoleCapture console;
    view->setDrawing(true);  // drawing without preparation: no command queue
    view->setPixelBuffer(twoColourFrame());
    EXPECT_FALSE(view->drawFrame());
    EXPECT_TRUE(console.contains("Failed to create Metal command queue"));
    // The failed draw had already made the cache, and flushed it once on giving up.
    auto cache = view->textureCache();
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->flushCount(), 1);

    view->prepareDrawing();
    view->setPixelBuffer(pix::PixelBuffer::create(16, 8, pix::PixelFormat::yuv420Video));  // no BGRA texture of it
    EXPECT_FALSE(view->drawFrame());
    EXPECT_TRUE(console.contains("Failed to create preview texture"));
    view->setPixelBuffer(twoColourFrame());
    {
        // The fault lasts as long as this object, so the draw after the block succeeds with the
        // same frame.
        gpu::FaultInjection noBuffer(gpu::Fault::commandBuffer);
        EXPECT_FALSE(view->drawFrame());
    }
    EXPECT_TRUE(console.contains("Failed to create Metal command buffer"));
    EXPECT_TRUE(view->drawFrame());  // the next refresh tries again
}

TEST_F(MetalPreviewDrawing, DrawsOverAShownFrameOnlyWhenNothingElseHoldsIt) {
    // The view draws into the pixels it shows; a frame someone still holds
    // (a snapshot of the layer) keeps its pixels while later frames are drawn.
    view->prepareDrawing();
    view->setPixelBuffer(twoColourFrame());
    ASSERT_TRUE(view->drawFrame());
    // This extra reference is what keeps the view from drawing into these pixels again.
    const auto held = view->layer().contents();
    ASSERT_TRUE(held);
    const auto* heldPixels = held->pixels()->bitmap();
    // The addresses are compared, not the colours, because equal colours could also come from a
    // copy.
    EXPECT_EQ(heldPixels, view->currentDrawable().get());  // shown without a copy
    for (bool mirrored : {true, false, true}) {
        view->setMirroring(mirrored);
        ASSERT_TRUE(view->drawFrame());
        // While the shown pixels are held, each draw has to use another drawable.
        EXPECT_NE(view->currentDrawable().get(), heldPixels);
        EXPECT_EQ(leftRedRightBlue(), (std::pair<std::uint8_t, std::uint8_t>{mirrored ? 0 : 255, mirrored ? 0 : 255}));
    }
    const auto* row = heldPixels->row(heldPixels->height() / 2);
    EXPECT_EQ(row[2 * 4 + 2], 255);  // still red on the left: not mirrored

    // Once only the view holds them, two drawables take turns.
    std::set<const imageio::Bitmap*> drawables;
    // Mirroring alternates so that each draw produces a different picture. Four draws that use two
    // addresses prove that drawables are reused.
    for (bool mirrored : {false, true, false, true}) {
        view->setMirroring(mirrored);
        ASSERT_TRUE(view->drawFrame());
        drawables.insert(view->currentDrawable().get());
    }
    EXPECT_EQ(drawables.size(), 2u);
}

TEST_F(MetalPreviewDrawing, RefreshesOnTheDisplayClockWhileInAWindow) {
    view->prepareDrawing();
    view->setPixelBuffer(twoColourFrame());
    // A whole second passes outside a window without a draw, although the view is prepared and has
    // a frame.
    clock.advance(1);
    EXPECT_FALSE(view->currentDrawable());  // not on screen
    auto window = ui::make<ui::Window>(ui::Rect(0, 0, 39, 84));
    window->addSubview(view);
    // One refresh interval at the view's preferred rate is enough once it is in a window.
    clock.advance(1.0 / quorin::PreviewMetalView::preferredFramesPerSecond);
    ASSERT_TRUE(view->currentDrawable());
    auto shown = ui::render(*view, 1);
    EXPECT_EQ(shown.colorAt(2, 42), ui::Color::redColor());
    EXPECT_EQ(shown.colorAt(36, 42), ui::Color::blueColor());
    EXPECT_EQ(shown.colorAt(20, 2), ui::Color::black());  // the bars
}

TEST(CapturePreviewView, ShowsTheSessionsFramesFittedWithClearBars) {
    capturetest::ProfileScope profile;
    capture::Session session;
    // Frames arrive when the test delivers them, so a tick without a new frame can be told from
    // one with it.
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
    auto view = ui::make<quorin::PreviewView>(ui::Rect(0, 0, 39, 84));
    // The view is given a pointer to the session. The session is declared first and so outlives
    // the view.
    view->setSession(&session);
    EXPECT_EQ(view->session(), &session);
    EXPECT_EQ(view->previewLayer().bounds(), (capture::Size{39, 84}));
    session.startRunning();
    ui::WindowDisplay display;
    // The first tick uses up the display work left from the set-up, so the next one has nothing to
    // show.
    display.tick(*view);
    EXPECT_FALSE(display.tick(*view));  // nothing new to show
    session.deliverFrames(1);
    // The new frame is looked for after the main queue has run, as the delivery alone need not
    // have reached the layer.
    dispatch::drainMain();
    auto frame = view->previewLayer().currentFrame();
    ASSERT_TRUE(frame);
    // A new frame marks the preview: the window shows it at its next tick.
    EXPECT_TRUE(display.tick(*view));
    auto shown = ui::render(*view, 1);
    // A 9 : 16 picture in a 39 x 84 view: 69 points high, 7.5 of bar above and below.
    EXPECT_EQ(shown.colorAt(19, 2).alpha, 0);
    // These bars are transparent, unlike the black ones of the Metal view, so alpha is checked
    // instead of a colour.
    EXPECT_EQ(shown.colorAt(19, 81).alpha, 0);
    const auto* centre = frame->row(frame->height() / 2) + frame->width() / 2 * 4;
    const auto c = shown.colorAt(19, 42);
    EXPECT_EQ(c.alpha, 1);
    // The tolerance of 40 out of 255 allows for scaling, which can blend the centre pixel with its
    // neighbours.
    EXPECT_NEAR(c.red * 255, centre[2], 40);
    EXPECT_NEAR(c.blue * 255, centre[0], 40);
    session.stopRunning();
}

TEST(GradientViews, RunFromTheirFirstColourOnTheLeftToTheirSecondOnTheRight) {
    struct Case {
        std::shared_ptr<ui::View> view;
        ui::Color left, right;
    } cases[] = {
        {quorin::loadGradientTiltView(ui::Rect(0, 0, 100, 8)), ui::Color::greenColor(), ui::Color::rgb(0.5, 0, 0.5)},
        {quorin::loadGradientWBView(ui::Rect(0, 0, 100, 8)), ui::Color::systemBlue(), ui::Color::redColor()},
    };
    for (const auto& c : cases) {
        auto shown = ui::render(*c.view, 1);
        // The first and last of the 8 rows must agree, since the colour changes from left to right
        // and not downwards.
        for (int y : {0, 7}) {
            auto l = shown.colorAt(0, y), r = shown.colorAt(99, y);
            // The centre of an edge pixel lies half a point inside the 100 point strip, so its
            // colour is already slightly mixed and needs a tolerance.
            EXPECT_NEAR(l.red, c.left.red, 0.02);
            EXPECT_NEAR(l.green, c.left.green, 0.02);
            EXPECT_NEAR(l.blue, c.left.blue, 0.02);
            EXPECT_NEAR(r.red, c.right.red, 0.02);
            EXPECT_NEAR(r.green, c.right.green, 0.02);
            EXPECT_NEAR(r.blue, c.right.blue, 0.02);
        }
        // Halfway: the mean of the two.
        auto m = shown.colorAt(50, 4);
        // Column 50 has its centre at 50.5 of 100, just past halfway, hence the wider tolerance.
        // For the tilt strip the mean of red 0 and 0.5 is 0.25.
        EXPECT_NEAR(m.red, (c.left.red + c.right.red) / 2, 0.03);
        EXPECT_NEAR(m.blue, (c.left.blue + c.right.blue) / 2, 0.03);
    }
}

}  // namespace
