#include <cmath>

#include "platform/ui/renderer.h"
#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

using quorin::CenterLine;
using quorin::TimelineMeasure;

TEST(TimelineRuler, LabelStepDoublesUntilAbove80Points) {
    struct Case {
        double e;
        double spacing;
        int exponent;
    } cases[] = {{120, 120, 0}, {50, 100, 1}, {15, 120, 3}, {80, 160, 1}, {80.5, 80.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        auto step = TimelineMeasure::labelStep(c.e);
        EXPECT_DOUBLE_EQ(step.spacing, c.spacing);
        EXPECT_EQ(step.exponent, c.exponent);
    }
    EXPECT_EQ(TimelineMeasure::labelStep(0).spacing, 0);  // nothing to divide by
    EXPECT_EQ(TimelineMeasure::labelStep(-3).spacing, 0);
}

TEST(TimelineRuler, TextsOfTheRulerAndTheCentreLine) {
    EXPECT_EQ(TimelineMeasure::labelText(0), "00:00");
    EXPECT_EQ(TimelineMeasure::labelText(16), "00:16");
    EXPECT_EQ(TimelineMeasure::labelText(3725), "62:05");  // minutes are not wrapped
    EXPECT_EQ(CenterLine::timeText(0), "00:00.00");
    EXPECT_EQ(CenterLine::timeText(75.5), "01:15.50");
    EXPECT_EQ(CenterLine::timeText(59.999), "00:59.99");
}

TEST_F(TimelineTest, AProgressChangeUnderTheFlagSeeksNothing) {
    load(tenSeconds);
    CenterLine& line = *timeline().centerLine;
    line.ignoreSendScrollToParent = true;
    line.setProgress(0.25);
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_EQ(line.timeLabel->text(), "00:02.50");
    EXPECT_EQ(view->currentTime, 2.5);
    EXPECT_FALSE(line.ignoreSendScrollToParent);
    line.setProgress(0.5);  // the flag held for one change only
    ASSERT_EQ(recorder->seeks.size(), 1u);
    EXPECT_EQ(recorder->seeks[0].time.seconds(), 5);
}

// Darkest channel and brightness helpers for rendered pixels.
double brightness(ui::Color c) { return (c.red + c.green + c.blue) / 3; }

TEST_F(TimelineTest, TheScrubberOnScreen) {
    ui::installDrawingTextMetrics();
    // The editor's scrubber: the container's full width, 50 high.
    load(tenSeconds, {0, 400, 430, 50});
    settleThumbnails();
    clock.advance(1);
    const double W = 430, scale = 2;
    imageio::Image shot = ui::render(*view, scale);
    ASSERT_EQ(shot.pixelWidth(), int(W * scale));
    auto at = [&](double x, double y) { return shot.colorAt(int(x * scale), int(y * scale)); };

    // The centre line: a white column under the plate at x = W / 2.
    for (double y : {20.0, 30.0, 45.0}) {
        ui::Color line = at(W / 2, y);
        EXPECT_GT(brightness(line), 0.6) << y;
        EXPECT_GT(brightness(line), brightness(at(W / 2 + 8, y)) + 0.2) << y;
    }
    // The plate reads "00:00.00": black with white text, within the line's width.
    double plateDark = 0, plateLight = 0;
    for (double x = W / 2 - 12; x <= W / 2 + 12; x += 0.5)
        for (double y = 1; y < 8; y += 0.5) (brightness(at(x, y)) < 0.1 ? plateDark : plateLight) += 1;
    EXPECT_GT(plateDark, 0);
    EXPECT_GT(plateLight, 0);
    EXPECT_EQ(timeline().centerLine->timeLabel->text(), "00:00.00");

    // Thumbnails right of the centre carry the frames' colours: frame 0 is red.
    ui::Color first = at(W / 2 + 10, 30);
    EXPECT_GT(first.red, 0.8);
    EXPECT_LT(first.green, 0.3);
    // Further along the strip the hue moves on.
    ui::Color later = at(W / 2 + 150, 30);
    EXPECT_GT(std::max(later.green, later.blue), 0.5);

    // Label pixels in the ruler band (its grey), none left of time 0.
    int labelPixels = 0, beforeZero = 0;
    for (double x = 0; x < W; x += 0.5)
        for (double y = 1; y < 9; y += 0.5) {
            ui::Color c = at(x, y);
            bool grey = c.alpha > 0.5 && std::fabs(c.red - c.green) < 0.05 && c.red > 0.15 && c.red < 0.6;
            if (!grey) continue;
            if (x > W / 2 + 20) ++labelPixels;
            if (x < W / 2 - 30) ++beforeZero;
        }
    EXPECT_GT(labelPixels, 10);
    EXPECT_EQ(beforeZero, 0);
}

TEST_F(TimelineTest, TheTrimFrameOnScreen) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    view->setTrimRange(0.5, 2.5, std::nullopt, false);
    trim().setAlpha(1);
    settleThumbnails();
    clock.advance(1);
    const double scale = 2;
    imageio::Image shot = ui::render(*view, scale);
    auto at = [&](double x, double y) { return shot.colorAt(int(x * scale), int(y * scale)); };
    ui::Color strong = quorin::TrimView::strongColor();
    auto isStrong = [&](ui::Color c) {
        return std::fabs(c.red - strong.red) < 0.05 && std::fabs(c.green - strong.green) < 0.05 &&
               std::fabs(c.blue - strong.blue) < 0.05;
    };
    double s = trim().startKnob->knobPositionOnScreen, e = trim().endKnob->knobPositionOnScreen;
    // The knob bodies and the top and bottom bars in the strong colour.
    EXPECT_TRUE(isStrong(at(s - 10, 25)));
    EXPECT_TRUE(isStrong(at(e + 10, 25)));
    EXPECT_TRUE(isStrong(at((s + e) / 2, 1)));
    EXPECT_TRUE(isStrong(at((s + e) / 2, 48.5)));
    // Inside the frame the thumbnails show through; outside nothing is drawn of it.
    EXPECT_FALSE(isStrong(at((s + e) / 2, 25)));
    EXPECT_FALSE(isStrong(at(e + 40, 25)));
}

TEST_F(TimelineTest, ARangeOffScreenIsDrawnFaint) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    scroller().setStripWidth(strip().maxWidth, true);
    timeline().scrollToTime(8, true);
    view->setTrimRange(0.5, 1, std::nullopt, false);
    imageio::Image shot = ui::render(*view, 1);
    ui::Color strong = quorin::TrimView::strongColor();
    int strongPixels = 0;
    for (int x = 0; x < shot.pixelWidth(); ++x)
        for (int y = 0; y < shot.pixelHeight(); ++y) {
            ui::Color c = shot.colorAt(x, y);
            if (std::fabs(c.red - strong.red) < 0.03 && std::fabs(c.green - strong.green) < 0.03 &&
                std::fabs(c.blue - strong.blue) < 0.03)
                ++strongPixels;
        }
    EXPECT_EQ(strongPixels, 0);
    // The faint frame at the left edge: a reddish tint over the black.
    ui::Color edge = shot.colorAt(5, 1);
    EXPECT_GT(edge.red, edge.green + 0.05);
}

}  // namespace
}  // namespace timelinetest
