/*
 * Checks the small geometry helpers of the crop view: angle conversion and arithmetic, the
 * rotation between two touch points, which edge or corner a point falls on, fitting a shape into
 * bounds, and centres and vectors that refuse non-finite numbers. The helpers are called directly
 * with hand-worked numbers, mostly in tables, and share no state between tests. Screen coordinates
 * are used throughout, with y growing downwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crop/crop_angle.h"
#include "crop/crop_geometry.h"

namespace {

using quorin::CGAngle;
using quorin::CropViewOverlayEdge;
using quorin::cropPi;
using Edge = CropViewOverlayEdge;
constexpr double inf = std::numeric_limits<double>::infinity();

// The description has two decimals. -12.345 lies on the border between two roundings and passes
// through radians on its way, so a different conversion formula can change its last digit.
TEST(CGAngleTest, ConvertsBetweenDegreesAndRadiansAndPrintsDegrees) {
    EXPECT_DOUBLE_EQ(CGAngle::fromDegrees(90).radians, cropPi / 2);
    EXPECT_DOUBLE_EQ(CGAngle::fromRadians(cropPi).degrees(), 180);
    EXPECT_EQ(CGAngle::fromRadians(cropPi).description(), "180.00\u00b0");
    EXPECT_EQ(CGAngle::fromDegrees(45).description(), "45.00\u00b0");
    EXPECT_EQ(CGAngle::fromDegrees(-12.345).description(), "-12.35\u00b0");
    CGAngle a = CGAngle::fromRadians(0);
    a.setDegrees(180);
    EXPECT_DOUBLE_EQ(a.radians, cropPi);
}

// Dividing by zero gives an infinity with the sign of the dividend, and 0 / 0 gives 0 where plain
// doubles would give NaN.
TEST(CGAngleTest, ArithmeticNeverMakesNaN) {
    auto r = [](double v) { return CGAngle::fromRadians(v); };
    struct Case {
        double a, b, quotient;
    } cases[] = {{1, 0, inf}, {-1, 0, -inf}, {0, 0, 0}, {3, 2, 1.5}};
    for (const auto& c : cases) {
        const double q = (r(c.a) / r(c.b)).radians;
        EXPECT_FALSE(std::isnan(q));
        EXPECT_EQ(q, c.quotient) << c.a << " / " << c.b;
    }
    EXPECT_EQ((r(1) + r(2)).radians, 3);
    EXPECT_EQ((r(1) - r(2)).radians, -1);
    EXPECT_EQ((r(3) * r(2)).radians, 6);
    // −0 still equals 0 and is not below it.
    const CGAngle negativeZero = -r(0);
    // Only the sign bit shows that negation gave -0, since -0 == 0 is true.
    EXPECT_TRUE(std::signbit(negativeZero.radians));
    EXPECT_FALSE(negativeZero < r(0));
    EXPECT_FALSE(r(0) < negativeZero);
    EXPECT_TRUE(negativeZero <= r(0) && negativeZero >= r(0));
    EXPECT_TRUE(r(1) > r(0) && r(0) < r(1));
}

TEST(RotationCalculatorTest, QuarterTurnsGoClockwiseOnScreen) {
    quorin::RotationCalculator calc;
    calc.midPoint = {100, 100};
    // Four points 50 away from the midpoint, named as they are seen on screen.
    const ui::Point below{100, 150}, right{150, 100}, above{100, 50}, left{50, 100};
    // The results agree with the first point's atan2 angle minus the second's: below is at 90
    // degrees and right at 0, which gives +90, and swapping the two changes the sign.
    EXPECT_NEAR(calc.rotationBetween(below, right), cropPi / 2, 1e-6);
    EXPECT_NEAR(calc.rotationBetween(right, below), -cropPi / 2, 1e-6);
    EXPECT_NEAR(calc.rotationBetween(left, right), cropPi, 1e-6);
    // Never a full turn or more, whichever pair.
    for (ui::Point a : {below, right, above, left, ui::Point{150, 99.999}})
        for (ui::Point b : {below, right, above, left, ui::Point{150, 100.001}})
            EXPECT_LT(std::fabs(calc.rotationBetween(a, b)), 2 * cropPi);
    // A small step off the axis.
    const double step = calc.rotationBetween({150, 101}, right);
    // The first point is 50 across and 1 down from the midpoint, so its angle is atan(1/50), about
    // 0.02 radians.
    EXPECT_NEAR(step, std::atan(1.0 / 50), 1e-6);
}

TEST(OverlayEdgeTest, CornersBeatBandsAndFarEdgesAreOutside) {
    // With corners of 62, (61, 61) is still the top-left corner while (62, 0) already belongs to
    // the top band. The box includes its left and top sides but not x = 300 or y = 200.
    const ui::Rect box{0, 0, 300, 200};
    struct Case {
        ui::Point p;
        Edge edge;
    } cases[] = {
        {{0, 0}, Edge::topLeft},        {{61, 61}, Edge::topLeft},       {{299, 0}, Edge::topRight},
        {{0, 199}, Edge::bottomLeft},   {{299, 199}, Edge::bottomRight}, {{150, 1}, Edge::top},
        {{1, 100}, Edge::left},         {{299, 100}, Edge::right},       {{150, 199}, Edge::bottom},
        {{300, 100}, Edge::none},       {{150, 100}, Edge::none},        {{150, 200}, Edge::none},
        {{62, 0}, Edge::top},           {{-1, 100}, Edge::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorin::overlayEdgeAtPoint(c.p, box, 62), c.edge) << c.p.x << ", " << c.p.y;
}

TEST(AspectFitTest, FitsCentredAndGivesZeroForEmptySides) {
    struct Case {
        ui::Rect bounds;
        ui::Size shape;
        ui::Rect fit;
    } cases[] = {
        {{0, 0, 300, 300}, {400, 200}, {0, 75, 300, 150}},
        {{0, 0, 300, 300}, {200, 400}, {75, 0, 150, 300}},
        {{0, 0, 300, 300}, {7, 7}, {0, 0, 300, 300}},
        {{10, 20, 300, 300}, {-400, 200}, {10, 95, 300, 150}},
        {{0, 0, 300, 300}, {0, 200}, {}},
        {{0, 0, 0, 300}, {100, 200}, {}},
        {{0, 0, 300, 300}, {100, -0.0}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(quorin::aspectFitRect(c.bounds, c.shape), c.fit);
}

TEST(FiniteCenterTest, CentreOfFiniteRectangles) {
    EXPECT_EQ(quorin::finiteCenter({0, 0, 100, 50}), (ui::Point{50, 25}));
    // The vector runs from the first point to the second: (4 - 1, 6 - 2).
    EXPECT_EQ(quorin::vectorBetween({1, 2}, {4, 6}), (ui::Point{3, 4}));
}

TEST(FiniteCenterDeathTest, NonFiniteNumbersStopTheProgram) {
    // The threadsafe style runs the test program anew for each death check instead of carrying on
    // in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(quorin::finiteCenter({inf, 0, 100, 50}), "bad number!");
    EXPECT_DEATH(quorin::finiteCenter({0, std::nan(""), 100, 50}), "bad number!");
    EXPECT_DEATH(quorin::vectorBetween({std::nan(""), 0}, {1, 1}), "Nan point!");
    EXPECT_DEATH(quorin::vectorBetween({0, 0}, {inf, 1}), "Nan point!");
    const double big = std::numeric_limits<double>::max();
    // Both points are finite here, but their difference, twice the largest double, overflows to
    // infinity. The check on the result catches it, hence the other message.
    EXPECT_DEATH(quorin::vectorBetween({-big, 0}, {big, 0}), "bad number!");
}

}  // namespace
