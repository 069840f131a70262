/*
 * Checks a Metal preview view that letterboxes a texture into its bounds, from its default state
 * to the pixels it puts on screen. Setters leave the drawing to the main queue, so a test changes
 * the view, drains that queue, and then looks at the trace, the console or the drawable; calling
 * drawFrame directly gives the result at once. The earlier tests build small views through
 * readyView and look at geometry, draw counts and failure messages. The later ones share a fixture
 * that loads the view from the interface registry at phone size and probes single pixels.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <set>

#include "editor/edit_metal_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/trace.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "platform/ui/renderer.h"
#include "tests/editor/editor_test_support.h"

namespace {

using editortest::Rgba;
using quorin::EditMetalView;
using Rotation = EditMetalView::Rotation;

// Mirroring starts out true in a view made from the interface, so it is turned off here to give
// tests an unmirrored start. The final drain runs the draw attempt that set-up queues; without it
// that attempt would land in the first drain of the test and disturb its counts. With the default
// scale of 1, points and pixels are the same size.
std::shared_ptr<EditMetalView> readyView(double width, double height, double scale = 1) {
    auto view = EditMetalView::fromInterface({0, 0, width, height});
    view->setContentScaleFactor(scale);
    view->setMirroring(false);
    view->setRotation(Rotation::rotate0Degrees);
    view->setUpMetal();
    dispatch::drainMain();
    return view;
}

// How many quad passes ran while `work` did.
template <class F>
std::size_t drawsDuring(F work) {
    // The recorder has to exist before the work starts. Because setters defer their draw, the work
    // passed in must drain the main queue itself, or the count stays 0.
    gpu::TraceRecorder trace;
    work();
    std::size_t n = 0;
    // The comparison adds 1 for a matching label and 0 otherwise, so passes with other labels
    // don't count.
    for (const auto& pass : trace.passes()) n += pass.label == "Preview display";
    return n;
}

gpu::TextureRef plain(int w, int h, Rgba c = {90, 90, 90, 255}) {
    return editortest::texture(w, h, [c](int, int) { return c; });
}

TEST(EditMetalView, StartsAsTheInterfaceFileMakesIt) {
    auto view = EditMetalView::fromInterface({0, 0, 100, 100});
    EXPECT_TRUE(view->mirroring());
    EXPECT_EQ(view->rotation(), Rotation::rotate0Degrees);
    EXPECT_FALSE(view->metalTexture());
    EXPECT_FALSE(view->isDrawing());
    EXPECT_FALSE(view->isViewReady());
    EXPECT_FALSE(view->textureTranform());
    // Raw values outside 0 to 3 give an empty result; they are neither clamped nor wrapped, so 4
    // does not come back as 0 degrees.
    EXPECT_FALSE(quorin::previewRotation(4));
    EXPECT_FALSE(quorin::previewRotation(-1));
    EXPECT_EQ(quorin::previewRotation(3), Rotation::rotate270Degrees);
    ASSERT_TRUE(ui::NibRegistry::shared().contains("EditMetalView"));
}

TEST(EditMetalView, SetUpIsDoneOnce) {
    auto view = readyView(100, 100);
    EXPECT_TRUE(view->isViewReady());
    EXPECT_TRUE(view->isDrawing());
    EXPECT_EQ(view->colorPixelFormat(), gpu::PixelFormat::bgra32);
    ASSERT_TRUE(view->device() && view->renderPipelineState() && view->textureCache() && view->commandQueue());
    EXPECT_EQ(view->sampler()->minFilter, gpu::SamplerMinMagFilter::linear);
    EXPECT_EQ(view->sampler()->magFilter, gpu::SamplerMinMagFilter::linear);
    EXPECT_EQ(view->renderPipelineState()->descriptor().vertexFunctionName, "vertexPassThrough");
    EXPECT_EQ(view->renderPipelineState()->descriptor().fragmentFunctionName, "fragmentPassThrough");
    const auto pipeline = view->renderPipelineState();
    const auto cache = view->textureCache();
    const auto queue = view->commandQueue();
    // A second call must keep the objects made by the first, so the three comparisons below are of
    // identity, not of equal settings.
    view->setUpMetal();
    EXPECT_EQ(view->renderPipelineState(), pipeline);
    EXPECT_EQ(view->textureCache(), cache);
    EXPECT_EQ(view->commandQueue(), queue);
}

TEST(EditMetalView, AMissingPassStageStopsTheSetUp) {
    // In the threadsafe style the child process runs the test binary afresh up to the death
    // statement, instead of continuing from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* stage : {"vertexPassThrough", "fragmentPassThrough"}) {
        // The statement runs in the child process, so the null registrations end with it and the
        // parent keeps its shader functions for the next stage and the later tests. The expected
        // text is a regular expression, hence the escaped parentheses.
        EXPECT_DEATH(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);  // the console line, where the check reads it
                if (std::string(stage) == "vertexPassThrough") gpu::registerDefaultVertexFunction(stage, nullptr);
                else gpu::registerDefaultFragmentFunction(stage, nullptr);
                EditMetalView::fromInterface({0, 0, 10, 10})->setUpMetal();
            },
            "Unable to create preview Metal view pipeline state. \\(no .* function named \"" + std::string(stage) +
                "\" in the default library\\)");
    }
}

TEST(EditMetalView, FitsAWideTextureIntoATallView) {
    auto view = readyView(400, 600);
    view->setupTransform(4000, 3000, false, Rotation::rotate0Degrees);
    const auto& g = view->geometry();
    EXPECT_FLOAT_EQ(g.resizeAspect, 0.1f);
    // The width decides the fit: 400/4000 = 0.1 is less than 600/3000 = 0.2. The image is then 0.1
    // * 3000 = 300 points high in a view of 600, so y reaches 0.5 of clip space. The corners run
    // bottom left, bottom right, top left, top right.
    const float expected[4][4] = {{-1, -0.5f, 0, 1}, {1, -0.5f, 0, 1}, {-1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g.vertices[i][k], expected[i][k]) << i << "," << k;
    // View points to texture pixels: the image's corners and centre.
    ASSERT_TRUE(view->textureTranform());
    // The image covers view rows 150 to 450, and one point spans 10 texture pixels. The view's
    // centre (200, 300) therefore gives (200 * 10, (300 - 150) * 10) = (2000, 1500).
    const auto t = *view->textureTranform();
    auto at = [&](double x, double y) { return t.apply({x, y}); };
    EXPECT_NEAR(at(200, 300).x, 2000, 1e-3);
    EXPECT_NEAR(at(200, 300).y, 1500, 1e-3);
    EXPECT_NEAR(at(0, 150).x, 0, 1e-3);
    EXPECT_NEAR(at(0, 150).y, 0, 1e-3);
    EXPECT_NEAR(at(400, 450).x, 4000, 1e-3);
    EXPECT_NEAR(at(400, 450).y, 3000, 1e-3);

    // A quarter turn swaps the texture's sides before the fit: 400/3000 = 0.133 against 600/4000 =
    // 0.15. Width still decides, so x stays 1 and y is 0.133/0.15 = 0.889.
    view->setupTransform(4000, 3000, false, Rotation::rotate90Degrees);
    EXPECT_FLOAT_EQ(view->geometry().x, 1);
    EXPECT_FLOAT_EQ(view->geometry().y, (400.0f / 3000.0f) / (600.0f / 4000.0f));
    EXPECT_NEAR(view->geometry().y, 0.889, 1e-3);
    // Turned a quarter clockwise: the texture's top-left corner shows at the
    // image's top-right.
    const double imageHeight = 0.889 * 600;
    // The image's top edge lies near row 33.3. Using the rounded 0.889 moves the probe about 0.03
    // points, a quarter of a texture pixel, which the tolerance of 1 absorbs.
    const auto corner = view->textureTranform()->apply({400, (600 - imageHeight) / 2});
    EXPECT_NEAR(corner.x, 0, 1);
    EXPECT_NEAR(corner.y, 0, 1);
}

TEST(EditMetalView, ZeroSizedTextureAndMirroring) {
    auto view = readyView(400, 600);
    // A zero side would make the fit divide by zero; the scales must come out as 1 rather than
    // infinity or NaN.
    view->setupTransform(0, 0, false, Rotation::rotate0Degrees);
    EXPECT_EQ(view->geometry().x, 1);
    EXPECT_EQ(view->geometry().y, 1);
    // Mirroring swaps the sign of x in the vertices and leaves the texture coordinates to the
    // rotation. The view-to-texture transform has to follow, or a touch on the left would map to
    // the wrong side of the photo.
    view->setupTransform(4000, 3000, true, Rotation::rotate0Degrees);
    EXPECT_FLOAT_EQ(view->geometry().vertices[0][0], 1);
    EXPECT_FLOAT_EQ(view->geometry().vertices[1][0], -1);
    EXPECT_FLOAT_EQ(view->geometry().vertices[2][0], 1);
    EXPECT_FLOAT_EQ(view->geometry().vertices[3][0], -1);
    // The left edge of the view shows the texture's right edge.
    EXPECT_NEAR(view->textureTranform()->apply({0, 300}).x, 4000, 1e-3);
}

TEST(EditMetalView, TextureCoordinatesFollowTheRotation) {
    struct Case {
        Rotation rotation;
        float uv[4][2];
    };
    // Each row lists the corners in vertex order: bottom left, bottom right, top left, top right.
    // Texture v grows downwards, so unrotated bottom corners have v = 1. At 90 degrees the
    // texture's top left, (0, 0), belongs to the last entry, the top right corner.
    const Case cases[] = {
        {Rotation::rotate0Degrees, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        {Rotation::rotate90Degrees, {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},
        {Rotation::rotate180Degrees, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
        {Rotation::rotate270Degrees, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    };
    auto view = readyView(300, 300);
    for (const auto& c : cases) {
        view->setupTransform(30, 20, false, c.rotation);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(view->geometry().textureCoordinates[i][0], c.uv[i][0]) << static_cast<int>(c.rotation) << " " << i;
            EXPECT_EQ(view->geometry().textureCoordinates[i][1], c.uv[i][1]) << static_cast<int>(c.rotation) << " " << i;
        }
    }
}

TEST(EditMetalView, DrawsOnDemandAndRebuildsGeometryOnlyOnChange) {
    auto view = readyView(40, 30);
    // Idle: nothing set, nothing drawn beyond set-up's one attempt.
    EXPECT_EQ(drawsDuring([] { dispatch::drainMain(); }), 0u);

    auto texture = plain(8, 6);
    EXPECT_EQ(drawsDuring([&] {
                  view->setMetalTexture(texture);
                  view->setMirroring(true);
                  view->setRotation(Rotation::rotate0Degrees);
                  dispatch::drainMain();
              }),
              1u);  // the three changes, one draw
    // Set-up's own attempt had no texture and built no geometry, so this is the first build.
    EXPECT_EQ(view->geometryBuilds(), 1);
    EXPECT_EQ(drawsDuring([] { dispatch::drainMain(); }), 0u);

    // The same texture again draws, but keeps the geometry.
    EXPECT_EQ(drawsDuring([&] {
                  view->setMetalTexture(texture);
                  dispatch::drainMain();
              }),
              1u);
    EXPECT_EQ(view->geometryBuilds(), 1);

    // New bounds draw and rebuild.
    EXPECT_EQ(drawsDuring([&] {
                  view->setBounds({0, 0, 50, 30});
                  dispatch::drainMain();
              }),
              1u);
    EXPECT_EQ(view->geometryBuilds(), 2);
    EXPECT_EQ(*view->internalBounds(), ui::Rect(0, 0, 50, 30));

    // Drawing off: a change draws nothing.
    view->setDrawing(false);
    EXPECT_EQ(drawsDuring([&] {
                  view->setRotation(Rotation::rotate90Degrees);
                  dispatch::drainMain();
              }),
              0u);
    // Turning drawing back on is enough to cause a draw, and that draw picks up the rotation set
    // while it was off: the build count goes from 2 to 3.
    EXPECT_EQ(drawsDuring([&] {
                  view->setDrawing(true);
                  dispatch::drainMain();
              }),
              1u);
    EXPECT_EQ(view->textureRotation(), Rotation::rotate90Degrees);
    EXPECT_EQ(view->geometryBuilds(), 3);
}

TEST(EditMetalView, FailuresPrintPerDrawAndFlushTheCache) {
    auto view = readyView(20, 20);
    {
        foundation::ConsoleCapture console;
        // With no texture set, each direct call fails and prints again; the message is not held
        // back after the first time.
        EXPECT_FALSE(view->drawFrame());
        EXPECT_FALSE(view->drawFrame());
        EXPECT_EQ(console.count("Failed to create preview texture"), 2u);
    }
    view->setMetalTexture(plain(4, 4));
    dispatch::drainMain();
    struct Case {
        gpu::Fault fault;
        const char* message;
    };
    // The view now has a queue and a texture, so the injected fault is what stops the draw.
    // Comparing the whole list of lines also proves that one failure prints one message.
    for (const Case& c : {Case{gpu::Fault::commandBuffer, "Failed to create Metal command buffer"},
                          Case{gpu::Fault::renderEncoder, "Failed to create Metal command encoder"}}) {
        foundation::ConsoleCapture console;
        gpu::FaultInjection fault(c.fault);
        EXPECT_FALSE(view->drawFrame());
        EXPECT_EQ(console.lines(), std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(view->drawFrame());  // the next draw tries again

    // A view set up without a queue says so at each draw.
    std::shared_ptr<EditMetalView> noQueue;
    {
        gpu::FaultInjection fault(gpu::Fault::commandQueue);
        // The fault covers set-up alone and is gone by the time of the draw below, which shows
        // that drawing does not make the missing queue.
        noQueue = readyView(20, 20);
    }
    noQueue->setMetalTexture(plain(4, 4));
    foundation::ConsoleCapture console;
    dispatch::drainMain();
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Failed to create Metal command queue"});

    // A dropped cache is made again by the next draw.
    view->setTextureCache(nullptr);
    EXPECT_TRUE(view->drawFrame());
    EXPECT_TRUE(view->textureCache());
}

TEST(EditMetalView, AnEmptyViewDrawsNothing) {
    auto view = readyView(0, 0);
    view->setMetalTexture(plain(4, 4));
    foundation::ConsoleCapture console;
    // A texture is set, so the zero size is what prevents the draw. Unlike a missing texture, it
    // fails without a console message.
    EXPECT_EQ(drawsDuring([] { dispatch::drainMain(); }), 0u);
    EXPECT_FALSE(view->drawFrame());
    EXPECT_TRUE(console.lines().empty());
}

// --- The view at the phone's screen, as the editor shows a photo.

constexpr Rgba red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};

// Four colours split at the middle of each side, 4032/2 = 2016 and 3024/2 = 1512, so that a probe
// shows which part of the photo landed there and a flip or turn can be told apart.
gpu::TextureRef quadrants() {
    return editortest::texture(4032, 3024, [](int x, int y) {
        const bool right = x >= 2016, bottom = y >= 1512;
        return bottom ? (right ? yellow : blue) : (right ? green : red);
    });
}

class EditMetalViewScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate("EditMetalView", owner);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests don't run
        // with a null view.
        ASSERT_TRUE(contents && contents->topLevelViews.size() == 1);
        view = std::dynamic_pointer_cast<EditMetalView>(contents->topLevelViews[0]);
        ASSERT_TRUE(view);
        view->setFrame({0, 0, 430, 932});
        view->setContentScaleFactor(3);
        view->setMirroring(false);
        view->setRotation(Rotation::rotate0Degrees);
        view->setUpMetal();
        view->setMetalTexture(texture);
        dispatch::drainMain();
    }
    // Takes device pixels of the drawable, not points: x runs to 1289 and y to 2795 at scale 3.
    Rgba at(int x, int y) const {
        const auto& d = view->currentDrawable();
        return editortest::bgraAt(d->row(y), x);
    }
    // Built once for the whole fixture, while each test gets its own view. The colours it uses are
    // constexpr and so have their values before this initialiser runs.
    static inline gpu::TextureRef texture = quadrants();
    std::shared_ptr<EditMetalView> view;
};

TEST_F(EditMetalViewScreen, FitsThePhotoBetweenBlackBars) {
    ASSERT_TRUE(view->currentDrawable());
    EXPECT_EQ(view->currentDrawable()->width(), 1290);
    EXPECT_EQ(view->currentDrawable()->height(), 2796);
    // 4032 x 3024 across 1290 pixels is 967.5 high, from row 914.25.
    EXPECT_EQ(at(645, 100), black);
    // Rows 905 and 925 lie on either side of the image's top edge at 914.25; the bottom edge is at
    // 1881.75, just below row 1870.
    EXPECT_EQ(at(645, 905), black);
    EXPECT_EQ(at(645, 2796 - 100), black);
    EXPECT_EQ(at(300, 1100), red);
    EXPECT_EQ(at(1000, 1100), green);
    EXPECT_EQ(at(300, 1700), blue);
    EXPECT_EQ(at(1000, 1700), yellow);
    EXPECT_EQ(at(2, 925), red);  // the image meets the view's sides
    EXPECT_EQ(at(1287, 1870), yellow);

    // What the view tree shows is the drawable.
    const auto shown = ui::render(*view, 3);
    // Rendering 430 x 932 points at scale 3 gives the drawable's own size, so the same pixel
    // positions can be probed in both.
    ASSERT_EQ(shown.pixelWidth(), 1290);
    ASSERT_EQ(shown.pixelHeight(), 2796);
    auto colour = [&](int x, int y) {
        const auto p = shown.pixel(x, y);
        return Rgba{p.r, p.g, p.b, p.a};
    };
    EXPECT_EQ(colour(300, 1100), red);
    EXPECT_EQ(colour(1000, 1700), yellow);
    EXPECT_EQ(colour(645, 100), black);
}

TEST_F(EditMetalViewScreen, MirroringAndAQuarterTurnMoveTheQuadrants) {
    view->setMirroring(true);
    dispatch::drainMain();
    EXPECT_EQ(at(300, 1100), green);
    EXPECT_EQ(at(1000, 1100), red);
    EXPECT_EQ(at(300, 1700), yellow);
    EXPECT_EQ(at(1000, 1700), blue);

    view->setMirroring(false);
    view->setRotation(Rotation::rotate90Degrees);
    dispatch::drainMain();
    // Turned clockwise: 3024 x 4032 across 1290 pixels is 1720 high, from row 538.
    EXPECT_EQ(at(645, 500), black);
    // The turned image ends at row 538 + 1720 = 2258, so 2300 is in the lower bar. Its middle
    // stays at row 1398, between the probes at 800 and 2000.
    EXPECT_EQ(at(645, 2300), black);
    EXPECT_EQ(at(300, 800), blue);
    EXPECT_EQ(at(1000, 800), red);
    EXPECT_EQ(at(300, 2000), yellow);
    EXPECT_EQ(at(1000, 2000), green);
}

TEST_F(EditMetalViewScreen, DrawsOverAShownFrameOnlyWhenNothingElseHoldsIt) {
    // The view draws into the pixels it shows; a frame someone still holds
    // (a snapshot, the layer) keeps its pixels while later frames are drawn.
    const auto held = view->layer().contents();
    ASSERT_TRUE(held);
    const auto* heldPixels = held->pixels()->bitmap();
    for (bool mirrored : {true, false, true}) {
        view->setMirroring(mirrored);
        dispatch::drainMain();
        EXPECT_NE(view->currentDrawable().get(), heldPixels);
        EXPECT_EQ(at(300, 1100), mirrored ? green : red);
    }
    const auto p = held->pixels()->pixel(300, 1100);
    EXPECT_EQ((Rgba{p.r, p.g, p.b, p.a}), red);

    // Once only the view holds them, two frames take turns.
    std::set<const imageio::Bitmap*> frames;
    // The loop above ended mirrored, so starting with false makes each pass a real change and a
    // new draw. The set keeps distinct addresses: four draws must use two bitmaps.
    for (bool mirrored : {false, true, false, true}) {
        view->setMirroring(mirrored);
        dispatch::drainMain();
        frames.insert(view->currentDrawable().get());
    }
    EXPECT_EQ(frames.size(), 2u);
}

TEST_F(EditMetalViewScreen, AStretchedTextureBlendsBetweenItsTexels) {
    view->setMetalTexture(editortest::texture(2, 1, [](int x, int) { return x == 0 ? black : Rgba{255, 255, 255}; }));
    dispatch::drainMain();
    // Two texels across 1290 pixels: black at the left edge, white at the
    // right, a ramp between the texel centres.
    const int y = 1398;
    EXPECT_EQ(at(0, y), black);
    EXPECT_EQ(at(1289, y), (Rgba{255, 255, 255}));
    // Texel centres fall at 322.5 and 967.5, so column 645 is halfway between them and reads about
    // 255/2.
    EXPECT_NEAR(at(645, y).r, 128, 2);
    int previous = 0, distinct = 0;
    for (int x = 0; x < 1290; x += 10) {
        const int v = at(x, y).r;
        EXPECT_GE(v, previous) << x;
        distinct += v != previous;
        previous = v;
    }
    // The ramp is 645 pixels wide and sampled every 10, which gives roughly 64 rising values.
    // Nearest filtering would give a single step.
    EXPECT_GT(distinct, 50);
}

}  // namespace
