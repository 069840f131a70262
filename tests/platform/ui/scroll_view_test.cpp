/*
 * Drives a scroll view through its own calls and through simulated fingers, and checks offsets,
 * zoom scales and the reports its delegate gets. The fixture puts a new 200 x 100 view in a window
 * for each test, with a Recorder as its delegate. Scroll and zoom steps are counted, while start
 * and end reports go into an ordered log, so the log can be compared as a whole. Animated and
 * decelerating motion moves on when a test advances the clock, so a check made before that sees
 * the state before the next frame. Steps inside a test build on the offset and drag state left by
 * the ones above.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/touch_driver.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::EdgeInsets;
using ui::make;
using ui::Point;
using ui::Rect;
using ui::ScrollView;
using ui::Size;

// Rounds to whole points so that log lines compare exactly: a target of 758.8 is logged as 759.
std::string at(Point p) { return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)); }

// Writes every report into a log; can zoom a view and move the release target.
class Recorder : public ui::Object, public ui::ScrollViewDelegate {
public:
    // Kept out of the log, because a glide reports once per frame and would bury the start and end
    // lines.
    void scrollViewDidScroll(ScrollView& s) override {
        ++scrolls;
        offsets.push_back(s.contentOffset());
    }
    void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override {
        // Logged before the target is replaced, so the line shows what the scroll view proposed
        // and not the value in `retarget`.
        log.push_back("willEndDragging " + at(velocity) + " -> " + at(target));
        if (retarget) target = *retarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override { log.push_back("didEndDecelerating at " + at(s.contentOffset())); }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
        log.push_back("didEndScrollingAnimation at " + at(s.contentOffset()));
    }
    ui::View* viewForZooming(ScrollView&) override { return zoomed; }
    void scrollViewWillBeginZooming(ScrollView&, ui::View*) override { log.push_back("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView&, ui::View*, double scale) override {
        // std::to_string writes six decimals, so a scale of 2 reads "2.000000" in the expected
        // lines.
        log.push_back("didEndZooming " + std::to_string(scale));
    }

    std::vector<std::string> log;
    std::vector<Point> offsets;
    int scrolls = 0;
    int zooms = 0;
    // Not owned; zoomable() points it at a view that it also adds to the scroll view.
    ui::View* zoomed = nullptr;
    // Once set, it redirects each later release in the same test, including one without velocity.
    std::optional<Point> retarget;
};

// A 200 x 100 scroll view over 1000 x 100 of content (horizontal only), in the window.
class Scrolling : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scroll = make<ScrollView>(Rect{0, 0, 200, 100});
        // 800 points wider than the view and exactly as high, so drags can reach x offsets from 0
        // to 800 while y has no room at all.
        scroll->setContentSize({1000, 100});
        scroll->setDelegate(&recorder);
        window->addSubview(scroll);
    }

    // A 200 x 100 view that zooms, from 1 up to `maximum`.
    std::shared_ptr<ui::View> zoomable(double maximum) {
        auto content = make<ui::View>(Rect{0, 0, 200, 100});
        scroll->addSubview(content);
        // The same size as the view, so at scale 1 there is nothing to scroll; room appears as the
        // content grows with the zoom.
        scroll->setContentSize({200, 100});
        recorder.zoomed = content.get();
        scroll->setMaximumZoomScale(maximum);
        return content;
    }

    Recorder recorder;
    std::shared_ptr<ScrollView> scroll;
};

TEST_F(Scrolling, ReportsEveryRealChangeOfTheOffsetAndNothingElse) {
    struct Step {
        const char* what;
        std::function<void(ScrollView&)> act;
        int reports;
        Point offset;
    };
    // The steps form one chain. The drag begun in "drag" stays open until "release without
    // velocity", and each expected offset starts from the one before it: 40 plus 25 gives 65.
    // Moving or removing a step changes what the later ones must expect.
    const std::vector<Step> steps = {
        {"set", [](ScrollView& s) { s.setContentOffset({120, 0}); }, 1, {120, 0}},
        {"set the same", [](ScrollView& s) { s.setContentOffset({120, 0}); }, 0, {120, 0}},
        {"resize keeps the origin", [](ScrollView& s) { s.setFrame({0, 0, 300, 100}); }, 0, {120, 0}},
        {"bounds with a new origin", [](ScrollView& s) { s.setBounds({{40, 0}, s.bounds().size}); }, 1, {40, 0}},
        {"drag", [](ScrollView& s) { s.beginDragging(); s.dragBy({25, 0}); }, 1, {65, 0}},
        {"drag by nothing", [](ScrollView& s) { s.dragBy({0, 0}); }, 0, {65, 0}},
        {"drag across the axis that does not scroll", [](ScrollView& s) { s.dragBy({0, 40}); }, 0, {65, 0}},
        {"drag past the start stops there", [](ScrollView& s) { s.dragBy({-500, 0}); }, 1, {0, 0}},
        {"dragging on at the edge", [](ScrollView& s) { s.dragBy({-10, 0}); }, 0, {0, 0}},
        {"release without velocity", [](ScrollView& s) { s.endDragging({0, 0}); }, 0, {0, 0}},
        {"a step when not dragging", [](ScrollView& s) { s.dragBy({30, 0}); }, 0, {0, 0}},
    };
    for (const auto& step : steps) {
        int before = recorder.scrolls;
        step.act(*scroll);
        // A full second lets any motion left over from the step play out, so a late report is
        // counted against the step that caused it.
        clock.advance(1);
        EXPECT_EQ(recorder.scrolls - before, step.reports) << step.what;
        EXPECT_EQ(scroll->contentOffset(), step.offset) << step.what;
    }
}

TEST_F(Scrolling, DragsStayInTheRangeWhileTheProgramMayLeaveIt) {
    struct Case {
        Size content;
        EdgeInsets inset;
        Point lowest;
        Point highest;
    };
    // Without insets the highest offset is content minus view, but not below the lowest one.
    // Insets widen the range: left and top push the lowest below zero, right and bottom add to the
    // highest. So the third case ends at 1000 - 200 + 30 = 830, and the fourth at 400 - 100 + 15 =
    // 315 vertically.
    const std::vector<Case> cases = {
        {{1000, 100}, {}, {0, 0}, {800, 0}},
        {{150, 60}, {}, {0, 0}, {0, 0}},  // content shorter than the view
        {{1000, 100}, {0, 10, 0, 30}, {-10, 0}, {830, 0}},
        {{1000, 400}, {5, 0, 15, 0}, {0, -5}, {800, 315}},
    };
    for (const auto& c : cases) {
        scroll->setContentSize(c.content);
        scroll->setContentInset(c.inset);
        EXPECT_EQ(scroll->minimumContentOffset(), c.lowest);
        EXPECT_EQ(scroll->maximumContentOffset(), c.highest);
        scroll->beginDragging();
        // Both drags go far past every range in the table, on both axes at once, so each must stop
        // at a corner. The offset left by the previous case does not matter, as this first drag
        // ends at the lowest corner from anywhere.
        scroll->dragBy({-5000, -5000});
        EXPECT_EQ(scroll->contentOffset(), c.lowest);
        scroll->dragBy({10000, 10000});
        EXPECT_EQ(scroll->contentOffset(), c.highest);
        scroll->endDragging({});
    }
    // The program may place content off the range (the crop view does).
    scroll->setContentOffset({-30, -12});
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{-30, -12}));
}

TEST_F(Scrolling, AnAnimatedScrollReportsEachFrameOnTheClockAndEndsAsAnAnimation) {
    scroll->setContentOffset({300, 0}, true);
    // The call itself moves nothing; the first change comes with the first frame, which is why the
    // count is 0 here and 1 after one frame interval.
    EXPECT_EQ(recorder.scrolls, 0);
    EXPECT_TRUE(scroll->isAnimating());
    clock.advance(ScrollView::frameInterval);
    EXPECT_EQ(recorder.scrolls, 1);
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{300, 0}));
    EXPECT_EQ(recorder.scrolls, 18);  // 0.3 s at 60 frames a second
    // Strictly rising offsets show a steady approach, with no repeated frame and no overshoot past
    // 300.
    for (std::size_t i = 1; i < recorder.offsets.size(); ++i) EXPECT_GT(recorder.offsets[i].x, recorder.offsets[i - 1].x);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"didEndScrollingAnimation at 300,0"}));

    // To where it already is: nothing at all.
    scroll->setContentOffset({300, 0}, true);
    clock.advance(1);
    EXPECT_EQ(recorder.scrolls, 18);
    EXPECT_EQ(recorder.log.size(), 1u);

    // A set in the middle of an animation stops it without its end report.
    scroll->setContentOffset({0, 0}, true);
    // A third of the way through the 0.3 s, so the animation is still running when the plain set
    // arrives. Had it gone on, the offset would end at 0 instead of 50.
    clock.advance(0.1);
    scroll->setContentOffset({50, 0});
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{50, 0}));
    EXPECT_EQ(recorder.log.size(), 1u);
}

TEST_F(Scrolling, AReleaseReportsInOrderAndDeceleratesOnlyWithVelocity) {
    // A faster rate keeps the glide short: 99 points for 1000 points a second, where the 0.998
    // rate used in the finger test would give 499.
    scroll->decelerationRate = ui::DecelerationRate::fast;
    scroll->setContentOffset({100, 0});

    // Without velocity: the content stays where the drag left it.
    scroll->beginDragging();
    scroll->dragBy({40, 0});
    scroll->endDragging({0, 0});
    clock.advance(3);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"willBeginDragging", "willEndDragging 0,0 -> 140,0", "didEndDragging"}));
    EXPECT_EQ(scroll->contentOffset(), (Point{140, 0}));

    // With velocity: on to the natural end of the motion, frame by frame.
    recorder.log.clear();
    scroll->beginDragging();
    scroll->dragBy({10, 0});
    // Asked before the release, so the same value can be checked against the place where the
    // motion really stops. At 1 point per millisecond the steps shrink by 0.99 each and sum to 1 *
    // 0.99 / 0.01 = 99, starting from 140 + 10 = 150.
    Point target = scroll->naturalTargetContentOffset({1000, 0});
    EXPECT_NEAR(target.x, 150 + 99, 1e-9);  // 1000 points a second at 0.99 per millisecond
    scroll->endDragging({1000, 0});
    EXPECT_TRUE(scroll->isDecelerating());
    int scrollsBefore = recorder.scrolls;
    clock.advance(5);
    // More than ten reports show that the content glided there and did not jump.
    EXPECT_GT(recorder.scrolls - scrollsBefore, 10);
    EXPECT_EQ(scroll->contentOffset(), target);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"willBeginDragging", "willEndDragging 1000,0 -> 249,0",
                                                      "didEndDragging decelerating", "willBeginDecelerating",
                                                      "didEndDecelerating at 249,0"}));

    // A target past the end is clamped; a delegate can move the target.
    recorder.log.clear();
    scroll->beginDragging();
    // From 249 this velocity would carry the content 9900 points on, to 10149, so the motion has
    // to end at 800.
    scroll->endDragging({100000, 0});
    clock.advance(10);
    EXPECT_EQ(scroll->contentOffset(), (Point{800, 0}));
    // Flung again against that end, which holds it: the motion still ends
    // with its report, as a phone's bounce does; without bouncing it does not.
    for (const bool bounces : {true, false}) {
        scroll->bounces = bounces;
        recorder.log.clear();
        scroll->beginDragging();
        // Would travel 297 points further, but the content is already at 800. The offset cannot
        // change, so the last log line is what tells the two settings apart.
        scroll->endDragging({3000, 0});
        clock.advance(1);
        EXPECT_EQ(scroll->contentOffset(), (Point{800, 0}));
        EXPECT_EQ(recorder.log.back(), bounces ? "didEndDecelerating at 800,0" : "didEndDragging") << bounces;
    }
    scroll->bounces = true;
    recorder.retarget = Point{420, 0};
    scroll->beginDragging();
    // There is no velocity, but the delegate's target differs from the current 800, so the content
    // still travels there and ends with a deceleration report.
    scroll->endDragging({0, 0});
    clock.advance(10);
    EXPECT_EQ(scroll->contentOffset(), (Point{420, 0}));
    EXPECT_EQ(recorder.log.back(), "didEndDecelerating at 420,0");
}

TEST_F(Scrolling, ADeceleratingScrollStopsForANewDragOrAProgrammaticScrollWithoutItsEndReport) {
    // The second one sets the offset the view already has. That changes no position, yet it must
    // stop the motion like the others.
    const std::vector<std::function<void(ScrollView&)>> interruptions = {
        [](ScrollView& s) { s.beginDragging(); s.endDragging({}); },
        [](ScrollView& s) { s.setContentOffset(s.contentOffset()); },
        [](ScrollView& s) { s.setContentOffset({10, 0}, true); },
    };
    for (const auto& interrupt : interruptions) {
        // Back to the start, so that each round has a long glide to interrupt: 2000 points a
        // second would go 998 points, cut to 800, and the interruption comes after 0.1 s.
        scroll->setContentOffset({0, 0});
        recorder.log.clear();
        scroll->beginDragging();
        scroll->endDragging({2000, 0});
        clock.advance(0.1);
        interrupt(*scroll);
        EXPECT_FALSE(scroll->isDecelerating());
        // Long enough for the interrupted motion to have finished, had it secretly gone on, and to
        // have logged its end.
        clock.advance(10);
        for (const auto& line : recorder.log) EXPECT_EQ(line.find("didEndDecelerating"), std::string::npos) << line;
    }
}

TEST_F(Scrolling, PagingSettlesOnAPageEvenWithoutVelocity) {
    scroll->isPagingEnabled = true;
    struct Case {
        double from;
        double velocity;
        double page;
    };
    // Pages are as wide as the view, 200 points. Without velocity the nearest page wins: 130 goes
    // to 200 and 90 to 0. With velocity the direction decides, however slow: from 210, a speed of
    // 1 goes on to 400 although it would barely move the content, and -1 goes back to 200. A fling
    // that starts exactly on page 400 still moves on to 600.
    for (const Case& c : std::vector<Case>{{130, 0, 200}, {90, 0, 0}, {210, 1, 400}, {210, -1, 200}, {400, 5, 600}}) {
        scroll->setContentOffset({c.from, 0});
        scroll->beginDragging();
        scroll->endDragging({c.velocity, 0});
        clock.advance(10);
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.from << " " << c.velocity;
    }
}

TEST_F(Scrolling, FingersDragTheContentAndOnlyAlongAnAxisThatScrolls) {
    ui::TouchDriver fingers(*window);
    // A drag with no time between its steps has no velocity: it just stops.
    fingers.drag({150, 50}, {70, 50});
    EXPECT_EQ(scroll->contentOffset(), (Point{80, 0}));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"willBeginDragging", "willEndDragging 0,0 -> 80,0", "didEndDragging"}));

    // Moving on the clock, it flies on after the release.
    recorder.log.clear();
    int finger = fingers.down({150, 50});
    for (int i = 1; i <= 4; ++i) {
        // The clock moves before each finger step, so every 20 points take a sixtieth of a second,
        // which makes 1200 points a second. The finger goes left, so the offset grows.
        clock.advance(ScrollView::frameInterval);
        fingers.move(finger, {150.0 - 20 * i, 50});
    }
    fingers.up(finger);
    EXPECT_EQ(scroll->contentOffset(), (Point{160, 0}));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"willBeginDragging", "willEndDragging 1200,0 -> 759,0",
                                                      "didEndDragging decelerating", "willBeginDecelerating"}));
    clock.advance(5);
    // 1.2 points per millisecond at the 0.998 rate travel 598.8 points, ending at 758.8; the log
    // above shows that rounded to 759.
    EXPECT_NEAR(scroll->contentOffset().x, 160 + 1200 * 0.998 / 0.002 / 1000, 1e-6);

    // A last report at the same point and instant (a pointer's move made with
    // its release) tells no speed: the content flies on as fast.
    scroll->setContentOffset({0, 0});
    recorder.log.clear();
    finger = fingers.down({150, 50});
    for (int i = 1; i <= 4; ++i) {
        clock.advance(ScrollView::frameInterval);
        fingers.move(finger, {150.0 - 20 * i, 50});
    }
    // The finger is already at 70 after its fourth step and the clock has not moved. If this
    // report counted as a speed of zero, the release would not fling the content.
    fingers.move(finger, {70, 50});
    fingers.up(finger);
    // Stops the test here if the log is too short, since the next lines index into it.
    ASSERT_GE(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log[1], "willEndDragging 1200,0 -> 679,0");
    EXPECT_EQ(recorder.log[2], "didEndDragging decelerating");
    clock.advance(5);

    // Vertically there is nothing to scroll: the pan leaves that to others.
    auto other = std::make_shared<ui::PanGestureRecognizer>();
    int otherBegan = 0;
    // Adds one for a report in the began state and zero for the others, so the count says how
    // often this pan started.
    other->addAction([&](ui::GestureRecognizer& g) { otherBegan += g.state() == ui::GestureState::began; });
    scroll->addGestureRecognizer(other);
    Point before = scroll->contentOffset();
    // The content is as high as the view, so the scroll view's own pan must not claim this drag,
    // or the other recogniser would not begin.
    fingers.drag({100, 20}, {100, 90});
    EXPECT_EQ(scroll->contentOffset(), before);
    EXPECT_EQ(otherBegan, 1);
}

TEST_F(Scrolling, ZoomingScalesTheZoomViewWithinItsRange) {
    auto content = zoomable(4);
    scroll->setMinimumZoomScale(0.5);
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);

    struct Case {
        double asked;
        double scale;
    };
    // Requests outside 0.5 to 4 are held at the nearer end: 10 becomes 4 and 0.1 becomes 0.5. Each
    // case differs from the scale before it, so the four cases give four zoom reports.
    for (const Case& c : std::vector<Case>{{2, 2}, {10, 4}, {0.1, 0.5}, {1, 1}}) {
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.scale);
        EXPECT_EQ(content->frame(), (Rect{0, 0, 200 * c.scale, 100 * c.scale}));
        EXPECT_EQ(scroll->contentSize(), (Size{200 * c.scale, 100 * c.scale}));
    }
    EXPECT_EQ(recorder.zooms, 4);
    scroll->setZoomScale(1);
    EXPECT_EQ(recorder.zooms, 4);  // no change, no report

    // A rectangle of the content fills the view, centred, as far as the range allows.
    scroll->zoomToRect({50, 25, 50, 25}, false);
    EXPECT_EQ(scroll->zoomScale(), 4);
    EXPECT_EQ(scroll->contentOffset(), (Point{200, 100}));
    // The rectangle is given in unzoomed content points, whatever the current scale of 4: 200 /
    // 100 gives scale 2, and the corner at 100 lands at 200.
    scroll->zoomToRect({100, 0, 100, 50}, true);
    EXPECT_EQ(scroll->zoomScale(), 4);  // animated: nothing yet
    clock.advance(1);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), (Point{200, 0}));
    // One line only: the direct scale changes and the zoom without animation above were counted,
    // but logged no end.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"didEndZooming 2.000000"}));

    // The minimum is 0.5 as well, so no range is left to zoom in and the recogniser goes away.
    scroll->setMaximumZoomScale(0.5);
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);
}

TEST_F(Scrolling, APinchZoomsAroundItsCentreAndReportsItsEnd) {
    zoomable(3);
    ui::TouchDriver fingers(*window);
    // The fingers end twice as far apart as they began, so the scale doubles. The content point
    // under their centre, 100,50, then lies at 200,100, and an offset of 100,50 keeps it under
    // them.
    fingers.pinch({100, 50}, 40, 80);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 50}));  // the middle stayed in the middle
    EXPECT_EQ(recorder.log.front(), "willBeginZooming");
    EXPECT_EQ(recorder.log.back(), "didEndZooming 2.000000");
    EXPECT_GT(recorder.zooms, 1);
}

}  // namespace
