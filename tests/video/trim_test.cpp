#include "platform/ui/animation.h"
#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

class TrimTest : public TimelineTest {
protected:
    // Trim on, 430 wide; the strip at its widest so that 10 s span 1142 points.
    void SetUp() override {
        TimelineTest::SetUp();
        load(tenSeconds, {0, 400, 430, 50}, true);
        scroller().setStripWidth(strip().maxWidth, true);
        pps = stripWidth() / view->duration;
    }
    double x(double t) { return trim().screenX(t); }
    double pps = 0;
};

TEST_F(TrimTest, KnobsAreHeldAtTheEdges) {
    // Centre at 5 s: the screen shows about 3.1 ... 6.9 s.
    timeline().scrollToTime(5, true);
    double m = 0.1 * pps;
    struct Case {
        const char* name;
        double start, end;
        double startAt, endAt;
        bool startFlag, endFlag;
    } cases[] = {
        {"both on screen", 4, 6, x(4), x(6), false, false},
        {"start off to the left", 1, 6, 20, x(6), true, false},
        {"both off to the left", 1, 2, x(2) - m, 0, true, true},
        {"end off to the right", 4, 9, x(4), 430 - 20, false, false},
        {"both off to the right", 8, 9, 430, x(8) + m, true, false},  // beyond the edge
        {"closer than 0.1 s", 5, 5.04, x(5) - 0.03 * pps, x(5.04) + 0.03 * pps, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeline().setKnobTimes(c.start, c.end);
        auto p = trim().knobPositions();
        EXPECT_NEAR(p.start, c.startAt, 1e-9);
        EXPECT_NEAR(p.end, c.endAt, 1e-9);
        EXPECT_EQ(p.startFlag, c.startFlag);
        EXPECT_EQ(p.endFlag, c.endFlag);
        // Frames: the start body left of its position, the end body right of it.
        EXPECT_NEAR(trim().startKnob->frame().maxX(), c.startAt + 5, 1e-9);
        EXPECT_NEAR(trim().endKnob->frame().minX(), c.endAt - 5, 1e-9);
    }
}

TEST_F(TrimTest, DraggingPastTheOtherKnobSwapsRolesAndClamps) {
    timeline().scrollToTime(5, true);
    view->setTrimRange(4, 6, std::nullopt, false);
    auto dragged = trim().startKnob;
    ui::Point from = inWindow({x(4) - 10, 30});
    int finger = fingers->down(from);
    int trimChanged = recorder->trimChanged;
    // Past the end knob: the dragged knob lags it while crossing, then becomes the end knob.
    for (double t : {5.0, 5.8, 6.2, 6.6}) fingers->move(finger, inWindow({x(4) - 10 + (t - 4) * pps, 30}));
    EXPECT_EQ(trim().endKnob, dragged);
    EXPECT_GT(recorder->trimChanged, trimChanged);
    EXPECT_GT(dragged->knobTimePoint, 6);
    EXPECT_LT(dragged->knobTimePoint, 6.6);  // still lagging by up to a knob width
    EXPECT_NEAR(recorder->seeks.back().time.seconds(), dragged->knobTimePoint, 0.005 + 1e-9);
    fingers->up(finger);
    clock.advance(0.3);
    EXPECT_LE(trim().startKnob->knobTimePoint, trim().endKnob->knobTimePoint);

    // The end knob (role clamp [0.1, D]) dragged left beyond 0 stays at 0.1 at least.
    view->setTrimRange(0.5, 0.8, std::nullopt, false);
    timeline().scrollToTime(0.6, true);
    auto end = trim().endKnob;
    finger = fingers->down(inWindow({x(0.8) + 10, 30}));
    fingers->move(finger, inWindow({x(0.8) + 8, 30}));
    fingers->move(finger, inWindow({x(0.8) + 4, 30}));
    EXPECT_EQ(trim().endKnob, end);
    EXPECT_GE(end->knobTimePoint, 0.1);
    fingers->up(finger);
}

TEST_F(TrimTest, ReleaseCloserThanTheGapIsPushedApart) {
    timeline().scrollToTime(5, true);
    view->setTrimRange(4, 6, std::nullopt, false);
    auto dragged = trim().startKnob;
    int finger = fingers->down(inWindow({x(4) - 10, 30}));
    double target = 5.95;
    fingers->move(finger, inWindow({x(4) - 10 + 2, 30}));
    fingers->move(finger, inWindow({x(4) - 10 + (target - 4) * pps, 30}));
    double at = dragged->knobTimePoint;
    ASSERT_LT(trim().endKnob->knobTimePoint - at, 0.1);
    double gap = trim().endKnob->knobTimePoint - at;
    ui::clearAnimationLog();
    fingers->up(finger);
    EXPECT_NEAR(dragged->knobTimePoint, at - (0.1 - gap), 1e-9);
    ASSERT_FALSE(ui::animationLog().empty());
    EXPECT_DOUBLE_EQ(ui::animationLog().back().duration, 0.2);
    EXPECT_TRUE(timeline().animating);
    clock.advance(0.25);
    EXPECT_FALSE(timeline().animating);
    EXPECT_FALSE(trim().animating);
}

TEST_F(TrimTest, ATapScrollsToTheKnobAndTellsThePositionNotTheTrim) {
    timeline().scrollToTime(5, true);
    view->setTrimRange(4, 6, std::nullopt, false);
    int trimChanged = recorder->trimChanged, positionChanged = recorder->positionChanged;
    fingers->tap(inWindow({x(6) + 10, 30}));
    EXPECT_EQ(recorder->trimChanged, trimChanged);
    clock.advance(0.25);
    EXPECT_NEAR(timeUnderCentre(), 6, 1e-9);
    EXPECT_EQ(recorder->positionChanged, positionChanged + 1);
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST_F(TrimTest, ASecondFingerPutsTheKnobBack) {
    timeline().scrollToTime(5, true);
    view->setTrimRange(4, 6, std::nullopt, false);
    int finger = fingers->down(inWindow({x(4) - 10, 30}));
    fingers->move(finger, inWindow({x(4) - 10 + 30, 30}));
    ASSERT_GT(trim().startKnob->knobTimePoint, 4);
    int trimChanged = recorder->trimChanged;
    int second = fingers->down(inWindow({300, 40}));
    fingers->move(finger, inWindow({x(4) - 10 + 31, 30}));
    EXPECT_EQ(trim().startKnob->knobTimePoint, 4);
    EXPECT_FALSE(trim().startKnob->dragging);
    EXPECT_EQ(recorder->trimChanged, trimChanged);
    fingers->up(second);
    fingers->up(finger);
}

TEST_F(TrimTest, EdgeScrollingMovesAtFivePointsPerSecondPerPointOfDepth) {
    timeline().scrollToTime(2, true);
    view->setTrimRange(1.5, 2.5, std::nullopt, false);
    // The end knob's body lies right of its position: grab it, carry it into the right zone.
    int finger = fingers->down(inWindow({x(2.5) + 10, 30}));
    fingers->move(finger, inWindow({x(2.5) + 12, 30}));
    double deep = 430 - 40 + 20;  // 20 points into the zone
    fingers->move(finger, inWindow({deep, 30}));
    ASSERT_TRUE(trim().edgeScrolled);
    double offset = scroller().contentOffset().x;
    clock.advance(1);
    EXPECT_NEAR(scroller().contentOffset().x - offset, 100, 1.5);  // one tick of slack
    // Held until the knob reaches the asset end, then the timeline stays put.
    clock.advance(20);
    EXPECT_NEAR(trim().endKnob->knobTimePoint, 10, 1e-9);
    double rested = scroller().contentOffset().x;
    clock.advance(0.5);
    EXPECT_NEAR(scroller().contentOffset().x, rested, 1e-9);
    fingers->up(finger);
    clock.advance(0.3);
    EXPECT_FALSE(trim().edgeScrollTimer->isValid());
}

TEST_F(TrimTest, ADragBegunInAnEdgeZoneWaitsUntilTheFingerLeavesIt) {
    timeline().scrollToTime(5, true);
    // The end knob held at the right edge, inside the zone.
    view->setTrimRange(4, 9, std::nullopt, false);
    ASSERT_NEAR(trim().endKnob->knobPositionOnScreen, 410, 1e-9);
    int finger = fingers->down(inWindow({415, 30}));
    EXPECT_TRUE(trim().endKnob->ignoreEdgeScroll);
    fingers->move(finger, inWindow({420, 30}));
    EXPECT_FALSE(trim().edgeScrolled);
    fingers->move(finger, inWindow({300, 30}));  // out of the zone
    EXPECT_FALSE(trim().endKnob->ignoreEdgeScroll);
    fingers->move(finger, inWindow({420, 30}));
    EXPECT_TRUE(trim().edgeScrolled);
    fingers->up(finger);
    clock.advance(0.3);
}

}  // namespace
}  // namespace timelinetest
