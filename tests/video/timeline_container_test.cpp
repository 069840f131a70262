/*
 * Checks zooming, scrolling, trimming and pinching of a loaded timeline by moving simulated
 * fingers and then advancing the manual clock. The time under the centre line is the scroll offset
 * divided by the strip width, times the duration, and the tests compare it with what the view and
 * the recorder report. Scrolls made in code leave no seeks, while finger scrolls and the end of a
 * pinch do. Decelerations and snap animations need the clock to advance before their end state can
 * be read.
 */
#include <cmath>

#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

using quorin::TimelineView;

// Levels are the widest strip halved again and again, and the border between two of them lies at a
// factor of sqrt 2. For 1000 the borders are about 707, 354 and 177, which is why 180 goes up to
// 250 and 170 down to 125.
TEST(TimelineZoom, SnapsToTheNearestLevel) {
    struct Case {
        double target, maximum, expected;
    } cases[] = {
        {320, 1000, 250},   // the narrowest strip of a 400-point timeline
        {700, 1000, 500},   // 0.70 of the widest snaps down a level
        {720, 1000, 1000},  // 0.72 is above widest / sqrt 2
        {1000, 1000, 1000},
        {260, 1000, 250},
        {180, 1000, 250},
        {170, 1000, 125},
        {0, 1000, 1000},  // no target: the widest, never a division by zero
        {100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " of " << c.maximum);
        EXPECT_DOUBLE_EQ(TimelineView::snapToZoomLevel(c.target, c.maximum), c.expected);
    }
}

TEST_F(TimelineTest, TenSecondsAtThumbnailHeight35) {
    // 45 high: a 10-point ruler over a 35-point strip.
    load(tenSeconds, {0, 400, 400, 45});
    EXPECT_DOUBLE_EQ(scroller().measureHeight, 10);
    EXPECT_DOUBLE_EQ(strip().thumbnailFrameSize.height, 35);
    EXPECT_NEAR(scroller().measure->unitSize, 100, 1e-9);
    EXPECT_NEAR(strip().maxWidth, 1000, 1e-9);
    EXPECT_NEAR(strip().minWidth, 250, 1e-9);
    EXPECT_NEAR(stripWidth(), 250, 1e-9);  // a new asset starts at the smallest zoom
    // The strip's 250 points plus the timeline's 400, so that both the start and the end of the
    // strip can be scrolled under the centre line.
    EXPECT_NEAR(scroller().contentSize().width, 650, 1e-9);
    // The centre line: five ruler heights wide, in the middle.
    EXPECT_DOUBLE_EQ(timeline().centerLine->frame().width(), 50);
    EXPECT_DOUBLE_EQ(timeline().centerLine->frame().midX(), 200);

    load(tenSeconds, {0, 400, 1500, 45});
    // At this width the narrowest and the widest strip meet, which leaves no room to zoom.
    EXPECT_NEAR(strip().minWidth, 1000, 1e-9);
    EXPECT_NEAR(strip().maxWidth, 1000, 1e-9);
}

TEST_F(TimelineTest, ScrollToTimeIsDroppedWhileTouchedUnlessForced) {
    load(tenSeconds);
    int finger = fingers->down(inWindow({100, 40}));
    timeline().scrollToTime(5, false);
    EXPECT_EQ(scroller().contentOffset().x, 0);
    EXPECT_EQ(timeline().centerLine->currentTime, 0);

    timeline().scrollToTime(5, true);
    EXPECT_NEAR(timeUnderCentre(), 5, 1e-9);
    EXPECT_NEAR(view->currentTime, 5, 1e-9);
    EXPECT_EQ(timeline().centerLine->timeLabel->text(), "00:05.00");
    EXPECT_TRUE(recorder->seeks.empty());  // a programmatic move seeks nothing
    fingers->up(finger);
    clock.drain();

    timeline().scrollToTime(2.5, false);
    EXPECT_NEAR(timeUnderCentre(), 2.5, 1e-9);
    EXPECT_TRUE(recorder->seeks.empty());
}

TEST_F(TimelineTest, AUserScrollSeeksAndTellsThePositionChanged) {
    load(tenSeconds);
    double w = stripWidth();
    fingers->drag(inWindow({300, 40}), inWindow({200, 40}), 10);
    clock.advance(2);  // any deceleration settles
    double t = timeUnderCentre();
    EXPECT_GT(t, 0);
    EXPECT_NEAR(view->currentTime, t, 1e-9);
    ASSERT_FALSE(recorder->seeks.empty());
    // Seek times are in hundredths of a second, so rounding may move one by up to 0.005.
    EXPECT_NEAR(recorder->seeks.back().time.seconds(), t, 0.005 + 1e-9);
    EXPECT_EQ(recorder->seeks.back().time.timescale, 100);
    EXPECT_GT(recorder->positionChanged, 0);
    EXPECT_NEAR(view->player->currentTime().seconds(), t, 0.51);  // the player follows, within a key frame
    EXPECT_EQ(w, stripWidth());
}

TEST_F(TimelineTest, ManualScrolledAfterEndFollowsTheLastScroll) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    view->setTrimRange(0, 5, std::nullopt, false);
    double pointsPerSecond = stripWidth() / view->duration;
    auto scrollBy = [&](double seconds) {
        double dx = seconds * pointsPerSecond;
        // Clear of the knobs, which lie left of the centre here.
        double from = dx > 0 ? 420 : 260;
        fingers->drag(inWindow({from, 40}), inWindow({from - dx, 40}), 40);
        clock.advance(2);
    };
    scrollBy(7);
    // Only the side of the trim end matters, so the exact distance travelled is left open.
    ASSERT_GE(view->currentTime, 5);
    EXPECT_TRUE(timeline().manualScrolledAfterEnd);
    scrollBy(-4);
    ASSERT_LT(view->currentTime, 5);
    EXPECT_FALSE(timeline().manualScrolledAfterEnd);

    view->trimEnabled = false;  // trim off: the flag does not change
    // Set to true by hand because the view now stands before the trim end, where a scroll with
    // trim on would clear the flag.
    timeline().manualScrolledAfterEnd = true;
    scrollBy(-1);
    EXPECT_TRUE(timeline().manualScrolledAfterEnd);
}

TEST_F(TimelineTest, TrimRangeIsClampedToTheAsset) {
    load(tenSeconds);
    timeline().setKnobTimes(-0.5, 12);
    EXPECT_EQ(timeline().trimRange().start, 0);
    EXPECT_EQ(timeline().trimRange().end, 10);
    auto empty = ui::make<TimelineView>(ui::Rect{});
    empty->scroller->trimView->startKnob->knobTimePoint = -0.5;
    empty->scroller->trimView->endKnob->knobTimePoint = 12;
    EXPECT_EQ(empty->trimRange().start, -0.5);  // no asset: the raw knob times
    EXPECT_EQ(empty->trimRange().end, 12);
}

// The finger distance whose zoom curve gives `width`, from the pinch start.
double spreadFor(double width, double maxWidth, double startWidth) {
    // At the widest strip and at each halving of it, l is a whole number and both sines vanish, so
    // 250, 500 and 1000 of 1000 map to themselves. Between the levels the curve bends.
    auto curve = [&](double proposed) {
        double r = proposed / maxWidth, l = std::log2(2 / r);
        return maxWidth * r * (1 + 0.108 * std::sin(2 * M_PI * l) + 0.009 * std::sin(-6 * M_PI * l));
    };
    double lo = startWidth, hi = maxWidth;
    // Inverts the curve by bisection, which relies on it rising from startWidth to maxWidth and on
    // width lying between the two. A hundred halvings go past the precision of a double.
    for (int i = 0; i < 100; ++i) {
        double mid = (lo + hi) / 2;
        (curve(mid) < width ? lo : hi) = mid;
    }
    return lo / startWidth;
}

TEST_F(TimelineTest, APinchSnapsToTheNearestLevelKeepingTheTime) {
    // The shares lie on either side of 1 / sqrt 2, about 0.707: 0.70 must fall back to 500 and
    // 0.72 must go on to 1000.
    for (double share : {0.70, 0.72}) {
        SCOPED_TRACE(share);
        load(tenSeconds, {0, 400, 400, 45});
        timeline().scrollToTime(4, true);
        double start = stripWidth();
        ASSERT_NEAR(start, 250, 1e-9);
        double spread = 40, factor = spreadFor(share * 1000, 1000, start);
        ui::Point centre = inWindow({200, 30});
        auto ids = fingers->down({{centre.x - spread / 2, centre.y}, {centre.x + spread / 2, centre.y}});
        // A small first move begins the pinch before the scroller can pan.
        fingers->move(ids, {{centre.x - spread / 2 - 1, centre.y}, {centre.x + spread / 2 + 1, centre.y}});
        ASSERT_TRUE(timeline().pinching);
        // The pinch is measured from the 42 points reached by the first move, not from the 40 at
        // which the fingers landed, so the factor applies to 42.
        spread = (spread + 2) * factor;
        for (int step = 0; step < 2; ++step)
            fingers->move(ids, {{centre.x - spread / 2, centre.y}, {centre.x + spread / 2, centre.y}});
        EXPECT_NEAR(stripWidth(), share * 1000, 1e-6);
        double before = timeUnderCentre();
        int seeksBefore = int(recorder->seeks.size());
        fingers->up(ids[1]);  // lifting one of two fingers ends the pinch
        // Width and offset already have their snapped values here, while the pinching flag still
        // waits for the animation.
        EXPECT_NEAR(stripWidth(), share < 0.71 ? 500 : 1000, 1e-9);
        EXPECT_NEAR(timeUnderCentre(), before, 1e-9);
        EXPECT_GT(int(recorder->seeks.size()), seeksBefore);
        EXPECT_TRUE(timeline().pinching);  // until the snap animation completes
        clock.advance(0.11);
        EXPECT_FALSE(timeline().pinching);
        EXPECT_TRUE(scroller().isScrollEnabled());
        fingers->up(ids[0]);
        // Two slot widths, in seconds. A slot is 35 * 64 / 48, about 46.7 points, so at a width of
        // 500 this is 2 * 46.7 / 500 * 10, about 1.87.
        EXPECT_NEAR(strip().timeTolerance.seconds(), 2 * strip().thumbnailFrameSize.width / stripWidth() * 10, 0.006);
    }
}

TEST_F(TimelineTest, CancelledTouchesEndAPinchEvenWithTwoFingersDown) {
    load(tenSeconds, {0, 400, 400, 45});
    ui::Point centre = inWindow({200, 30});
    auto ids = fingers->down({{centre.x - 20, centre.y}, {centre.x + 20, centre.y}});
    fingers->move(ids, {{centre.x - 21, centre.y}, {centre.x + 21, centre.y}});
    fingers->move(ids, {{centre.x - 40, centre.y}, {centre.x + 40, centre.y}});
    ASSERT_TRUE(timeline().pinching);
    int changed = recorder->positionChanged;
    // The other finger is still down, yet the pinch ends at once with a single report.
    fingers->cancel(ids[0]);
    EXPECT_EQ(recorder->positionChanged, changed + 1);  // the pinch ended
    clock.advance(0.11);
    EXPECT_FALSE(timeline().pinching);
    fingers->cancel(ids[1]);
    EXPECT_TRUE(timeline().allTouches.empty());
}

}  // namespace
}  // namespace timelinetest
