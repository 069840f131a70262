/*
 * Checks that saliency results become a translucent heat map and a path of object boxes, and that
 * the capture manager produces such results from frames. Hand-made observations go straight into
 * the path and image functions, or through deliver() into a SaliencyOverlay whose layers are then
 * read back or rendered. Boxes are normalised from the bottom left while layers count y from the
 * top, so the expected rectangles are flipped. The last test feeds frames to a manager and reads
 * what its delegate received.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "capture/saliency_analysis.h"
#include "capture/saliency_overlay.h"
#include "platform/foundation/console.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view.h"
#include "tests/capture/manager_fixture.h"

namespace {

using quorin::SaliencyObservation;
using quorin::SaliencyOverlay;
namespace S = quorin::MainSettings;

// A map of `width` x `height` cells: 1 left of `edge`, 0 from it on.
pix::PixelBufferRef stepMap(int width, int height, int edge) {
    auto map = pix::PixelBuffer::create(width, height, pix::PixelFormat::oneComponentFloat32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = x < edge ? 1.f : 0.f;
            // The offset into the row is in bytes, hence the scaling by the float size; memcpy
            // avoids casting the row pointer.
            std::memcpy(map->row(y) + x * sizeof(float), &v, sizeof v);
        }
    return map;
}

// Columns 0 and 1 hold 1, columns 2 and 3 hold 0, in every row, so expected colours depend on x
// alone.
SaliencyObservation observation(std::vector<SaliencyObservation::Region> objects = {}) {
    return {stepMap(4, 4, 2), std::move(objects)};
}

// A preview layer of 90 x 120 points showing the whole 3:4 picture.
capture::PreviewLayer& portraitPreview() {
    static capture::PreviewLayer layer;
    layer.setBounds({90, 120});
    return layer;
}

class SaliencyOverlayTest : public ::testing::Test {
protected:
    // Hands a result over as the capture manager does, and lets the content
    // reach the layers.
    void deliver(std::optional<SaliencyObservation> result) {
        overlay.refreshSaliencyOverlay(std::move(result));
        // The first drain runs what the refresh queued, the wait covers the making of the content,
        // and the second drain runs what that work posted back. Reading the layers earlier could
        // show the previous content.
        clock.drain();
        overlay.waitForContent();
        clock.drain();
    }

    dispatch::ManualClock clock;
    SaliencyOverlay overlay;
    ui::View preview{ui::Rect(0, 0, 90, 120)};
};

TEST_F(SaliencyOverlayTest, ThePathTransformTakesNormalisedCornersToTheLayersCorners) {
    overlay.layoutSaliencyLayers(portraitPreview());
    EXPECT_EQ(overlay.saliencyMaskLayer()->frame(), ui::Rect(0, 0, 90, 120));
    EXPECT_EQ(overlay.salientObjectsLayer()->frame(), ui::Rect(0, 0, 90, 120));
    const auto t = overlay.salientObjectsPathTransform();
    struct Case {
        ui::Point normalised, layer;
    } cases[] = {{{0, 0}, {0, 120}}, {{1, 1}, {90, 0}}, {{0.5, 0.25}, {45, 90}}};
    // The y axis turns over: (0.5, 0.25) gives x = 0.5 * 90 = 45 and y = (1 - 0.25) * 120 = 90.
    for (const auto& c : cases) EXPECT_EQ(t.apply(c.normalised), c.layer);

    // Two boxes in order; none gives the empty path.
    auto path = quorin::salientObjectsPath(observation({{0, 0, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 0.25, 1}}), t);
    // The first box covers x 0 to 45 and y 60 to 120, the second x 45 to 90 and y 30 to 60, so the
    // union starts at y 30 and is 90 high. Five elements per box put the second box's first
    // corner, (0.5, 0.5), at index 5.
    EXPECT_EQ(path.bounds(), ui::Rect(0, 30, 90, 90));
    ASSERT_EQ(path.elements().size(), 10u);
    EXPECT_EQ(path.elements()[0].points[0], (ui::Point{0, 120}));
    EXPECT_EQ(path.elements()[5].points[0], (ui::Point{45, 60}));
    EXPECT_TRUE(quorin::salientObjectsPath(observation(), t).isEmpty());
}

TEST_F(SaliencyOverlayTest, TheHeatMapKeepsRedAndGreenAndTakesBlueFromAlpha) {
    auto image = quorin::saliencyHeatMap(observation());
    ASSERT_TRUE(image);
    auto bitmap = ui::rasterize(*image, 1);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->pixelWidth(), 4);
    // Column 0 comes from a cell of 1, column 3 from a cell of 0. Blue is full in both, so the
    // value shows in red and green alone.
    const ui::Color salient = bitmap->colorAt(0, 3), plain = bitmap->colorAt(3, 0);
    EXPECT_EQ(salient, ui::Color::white());
    EXPECT_EQ(plain, ui::Color::blueColor());
    EXPECT_FALSE(quorin::saliencyHeatMap(SaliencyObservation{}));
}

TEST_F(SaliencyOverlayTest, AttachingNeedsARunningSessionAndShowsOnlyTheMask) {
    foundation::ConsoleCapture console;
    overlay.attachSaliencyLayers(false, preview.layer());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"setupThirdEye error"});
    EXPECT_EQ(overlay.saliencyMaskLayer()->superlayer(), nullptr);

    console.clear();
    overlay.attachSaliencyLayers(true, preview.layer());
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"cameraFeedManager.session.isRunning", "updateLayersVisibility"}));
    EXPECT_EQ(overlay.saliencyMaskLayer()->superlayer(), &preview.layer());
    // The objects layer stays out of the preview, yet its colours are set all the same.
    EXPECT_EQ(overlay.salientObjectsLayer()->superlayer(), nullptr);
    EXPECT_FLOAT_EQ(overlay.saliencyMaskLayer()->opacity(), 0.55f);
    EXPECT_EQ(overlay.salientObjectsLayer()->strokeColor(), SaliencyOverlay::objectsColor());
    EXPECT_EQ(overlay.salientObjectsLayer()->fillColor(), SaliencyOverlay::objectsColor());
    EXPECT_FLOAT_EQ(static_cast<float>(SaliencyOverlay::objectsColor().green), 0.5781052f);

    overlay.removeSaliencyLayers();
    EXPECT_EQ(overlay.saliencyMaskLayer()->superlayer(), nullptr);
    EXPECT_TRUE(preview.layer().sublayers().empty());
}

TEST_F(SaliencyOverlayTest, ResultsReplaceTheContentAndAMissingResultKeepsIt) {
    overlay.layoutSaliencyLayers(portraitPreview());
    foundation::ConsoleCapture console;
    deliver(observation({{0.25, 0.25, 0.5, 0.5, 1}}));
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"updateLayersContent", "if let observation",
                                                         "saliencyMaskLayer"}));
    ASSERT_TRUE(overlay.saliencyMaskLayer()->contents());
    // The image keeps the map's 4 x 4 size, whatever the layer's size. The path is in layer
    // points: x = 0.25 * 90 = 22.5, y = (1 - 0.75) * 120 = 30, size 45 x 60.
    EXPECT_EQ(overlay.saliencyMaskLayer()->contents()->size(), (ui::Size{4, 4}));
    ASSERT_TRUE(overlay.salientObjectsLayer()->path());
    EXPECT_EQ(overlay.salientObjectsLayer()->path()->bounds(), ui::Rect(22.5, 30, 45, 60));

    console.clear();
    const auto shown = overlay.saliencyMaskLayer()->contents();
    deliver(std::nullopt);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"updateLayersContent"});
    // A missing result clears the stored observation but leaves the image, so after it the layer
    // shows more than observation() holds.
    EXPECT_EQ(overlay.saliencyMaskLayer()->contents(), shown);
    EXPECT_FALSE(overlay.observation());

    // A frame without salient objects still updates the heat map.
    deliver(SaliencyObservation{stepMap(8, 8, 8), {}});
    // The 8 x 8 size tells the new image from the old one. The path is emptied, not kept, so the
    // earlier box does not stay over the new map.
    EXPECT_EQ(overlay.saliencyMaskLayer()->contents()->size(), (ui::Size{8, 8}));
    EXPECT_TRUE(overlay.salientObjectsLayer()->path()->isEmpty());
}

TEST_F(SaliencyOverlayTest, TheMaskIsDrawnTranslucentOverThePreview) {
    preview.setBackgroundColor(ui::Color::black());
    overlay.attachSaliencyLayers(true, preview.layer());
    overlay.layoutSaliencyLayers(portraitPreview());
    deliver(observation({{0, 0, 1, 1, 1}}));
    clock.advance(1);  // past the implicit fades
    const auto picture = ui::render(preview, 1);
    // Four cells across 90 points are 22.5 points wide: x 10 falls in column 0 with value 1, x 80
    // in column 3 with value 0.
    const ui::Color salient = picture.colorAt(10, 60), plain = picture.colorAt(80, 60);
    // 0.55 of white and of blue over black; the outlines are not drawn.
    EXPECT_NEAR(salient.red, 0.55, 0.01);
    EXPECT_NEAR(salient.green, 0.55, 0.01);
    EXPECT_NEAR(salient.blue, 0.55, 0.01);
    EXPECT_NEAR(plain.red, 0, 0.01);
    EXPECT_NEAR(plain.green, 0, 0.01);
    EXPECT_NEAR(plain.blue, 0.55, 0.01);
}

class SaliencyAnalysisTest : public capturemgrtest::ManagerTest {};

// Records the results the manager hands over.
class ResultDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void refreshSaliencyOverlay(const std::optional<SaliencyObservation>& result) override {
        // The lock is taken after the base call has returned, so it is not held during that call.
        RecordingCameraDelegate::refreshSaliencyOverlay(result);
        std::lock_guard lock(mutex_);
        results.push_back(result);
    }
    std::vector<std::optional<SaliencyObservation>> results;
};

TEST_F(SaliencyAnalysisTest, TheFramePathAnalysesTheTwentiethFrameSeenWithTheFlagSet) {
    auto& m = make();
    m.setUpCaptureSession();
    auto recorder = std::make_shared<ResultDelegate>();
    m.setDelegate(recorder);
    // A bright square on the right of a dark frame.
    auto bright = [](int n) {
        auto sample = capturemgrtest::frame(pix::MediaTime::make(n, 30), 96, 96, 20);
        auto& buffer = *sample->imageBuffer();
        for (int y = 24; y < 72; ++y) std::memset(buffer.row(y) + 56 * 4, 250, 32 * 4);
        return sample;
    };
    int n = 0;
    S::runTimeValues.isThirdEyeOn = true;
    // 15 frames with the flag set and 4 more after the pause make 19. Had the 5 in between counted
    // too, the total would be 24 and a result would already be due.
    for (int i = 0; i < 15; ++i) feed(bright(++n));
    S::runTimeValues.isThirdEyeOn = false;
    for (int i = 0; i < 5; ++i) feed(bright(++n));
    S::runTimeValues.isThirdEyeOn = true;
    for (int i = 0; i < 4; ++i) feed(bright(++n));
    EXPECT_TRUE(recorder->results.empty());
    feed(bright(++n));
    // The flag is global, and a failed ASSERT returns from the test at once, so it is cleared
    // before the first one.
    S::runTimeValues.isThirdEyeOn = false;
    ASSERT_EQ(recorder->results.size(), 1u);
    const auto& result = recorder->results[0];
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->heatMap);
    EXPECT_EQ(result->heatMap->width(), vision::kSaliencyMapSize);
    ASSERT_FALSE(result->salientObjects.empty());
    // The first object lies on the square (x 0.58 ... 0.92, y 0.25 ... 0.75
    // from the bottom left), on the frame's right.
    const auto& box = result->salientObjects[0];
    // The box need not match the square: its centre must lie in the right half and it must overlap
    // the square in both directions.
    EXPECT_GT(box.x + box.width / 2, 0.5);
    EXPECT_LT(box.x, 0.92);
    EXPECT_GT(box.x + box.width, 0.58);
    EXPECT_LT(box.y, 0.75);
    EXPECT_GT(box.y + box.height, 0.25);
}

}  // namespace
