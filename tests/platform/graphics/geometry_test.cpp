/*
 * Checks rectangle arithmetic and affine transforms against values worked out by hand. Comparisons
 * are exact where rounding would itself be a failure, as with quarter turns and standardized
 * rectangles, and carry a small tolerance for mapped points and general angles. The cases share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/geometry.h"

namespace {

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(Rect, ContainsIsHalfOpenAndIntersectionNeedsOverlap) {
    Rect r{10, 20, 100, 50};
    // The rectangle spans x 10 to 110 and y 20 to 70. Its near edges are inside and its far edges
    // outside, so two rectangles sharing an edge never both claim a point.
    struct Case { Point p; bool inside; } cases[] = {
        {{10, 20}, true}, {{109.999, 69.999}, true}, {{110, 30}, false}, {{50, 70}, false}, {{9.999, 30}, false}};
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;

    // Left edge max(10, 60) = 60 and right edge min(110, 160) = 110 give width 50; y runs from 40
    // to 70.
    EXPECT_EQ(r.intersection({60, 40, 100, 100}), Rect(60, 40, 50, 30));
    EXPECT_EQ(r.intersection({160, 40, 10, 10}), std::nullopt);  // apart: none, not an empty rectangle
    // The negative size covers x 100 to 160 and y 60 to 90, which the receiver cuts at 110 and 70.
    EXPECT_EQ(r.intersection({160, 90, -60, -30}), Rect(100, 60, 10, 10));  // a flipped one counts by its area
    EXPECT_FALSE(r.intersects({110, 20, 10, 10}));  // touching edges do not overlap
    EXPECT_EQ(r.unionWith({0, 0, 5, 5}), Rect(0, 0, 110, 70));
    // Unlike a point, a rectangle may reach the far edges and still be contained.
    EXPECT_TRUE(r.contains(Rect{10, 20, 100, 50}));
    EXPECT_FALSE(r.contains(Rect{10, 20, 101, 50}));
}

TEST(Rect, InsetsOffsetsAndNegativeSizes) {
    Rect r{0, 0, 100, 40};
    EXPECT_EQ(r.insetBy(10, 5), Rect(10, 5, 80, 30));
    // The insets are read as top, left, bottom, right: width 100 - 2 - 4 = 94, height 40 - 1 - 3 =
    // 36.
    EXPECT_EQ(r.inset({1, 2, 3, 4}), Rect(2, 1, 94, 36));
    EXPECT_EQ(r.offsetBy(-5, 7), Rect(-5, 7, 100, 40));
    Rect flipped{100, 40, -100, -40};
    EXPECT_EQ(flipped.standardized(), r);
    Rect scrolled{199.99999999999955, 0, 200, 100};  // a size must not pick up rounding
    EXPECT_EQ(scrolled.standardized(), scrolled);
    EXPECT_TRUE(flipped.contains(Point{50, 20}));
    // The edges are rounded outward, not the size: 10.5 and 10.2 both go up to 11.
    EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), Rect(0, 0, 11, 11));
}

TEST(AffineTransform, ConcatenationAppliesTheReceiverFirst) {
    // (1, 1) scales to (2, 3) and then moves to (12, 3); in the other order it moves to (11, 1)
    // and scales to (22, 3).
    auto scaleThenMove = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 0));
    expectNear(scaleThenMove.apply({1, 1}), {12, 3});
    auto moveThenScale = AffineTransform::translation(10, 0).concatenating(AffineTransform::scale(2, 3));
    expectNear(moveThenScale.apply({1, 1}), {22, 3});
    // translatedBy / rotatedBy act before the receiver.
    expectNear(AffineTransform::scale(2, 2).translatedBy(5, 0).apply({0, 0}), {10, 0});
    expectNear(AffineTransform::rotation(std::numbers::pi / 2).apply({1, 0}), {0, 1});
    EXPECT_NEAR(AffineTransform::rotation(0.3).rotatedBy(0.2).rotationAngle(), 0.5, 1e-12);
}

TEST(AffineTransform, InverseUndoesAndSingularStaysFinite) {
    auto t = AffineTransform::rotation(0.7).scaledBy(2, 0.5).translatedBy(3, -4);
    auto inverse = t.invert();
    ASSERT_TRUE(inverse);
    expectNear(inverse->apply(t.apply({7, 11})), {7, 11});

    // A zero scale loses x for good, so invert() gives nothing, while inverted() must still return
    // a transform with usable numbers.
    auto collapsed = AffineTransform::scale(0, 1);
    EXPECT_FALSE(collapsed.invert());
    Point p = collapsed.inverted().apply({3, 4});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Rect, ApplyingATransformGivesTheBoundingBox) {
    Rect r{0, 0, 10, 20};
    // The turn takes (x, y) to (-y, x), so x runs from -20 to 0 and the sides swap.
    Rect rotated = r.applying(AffineTransform::rotation(std::numbers::pi / 2));
    EXPECT_NEAR(rotated.x(), -20, 1e-9);
    EXPECT_NEAR(rotated.width(), 20, 1e-9);
    EXPECT_NEAR(rotated.height(), 10, 1e-9);
}

// Quarter turns are exact, so a movie's display matrix and a picture's pixel
// mapping read back whole numbers.
TEST(AffineTransform, QuarterTurnsAreExactAndReportTheirDegrees) {
    constexpr double pi = std::numbers::pi;
    // In doubles cos(pi / 2) is not quite zero, so these exact comparisons hold only if rotation()
    // treats quarter turns specially. Three quarters forward has the same matrix as one back,
    // hence -90.
    struct Case { double radians; AffineTransform exact; double degrees; } cases[] = {
        {0, {1, 0, 0, 1, 0, 0}, 0},
        {pi / 2, {0, 1, -1, 0, 0, 0}, 90},
        {pi, {-1, 0, 0, -1, 0, 0}, 180},
        {-pi / 2, {0, -1, 1, 0, 0, 0}, -90},
        {3 * pi / 2, {0, -1, 1, 0, 0, 0}, -90},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AffineTransform::rotation(c.radians), c.exact) << c.radians;
        EXPECT_EQ(AffineTransform::rotation(c.radians).rotationDegrees(), c.degrees) << c.radians;
    }
    // Other angles are not rounded.
    EXPECT_NEAR(AffineTransform::rotation(0.3).a, std::cos(0.3), 1e-15);
    EXPECT_NEAR(AffineTransform::rotation(pi / 6).rotationDegrees(), 30, 1e-9);
}

TEST(AffineTransform, SizesGoThroughTheLinearPartWithSignsKept) {
    // The translation must leave a size alone: (w, h) becomes (-h, w) without the 50.
    auto turned = AffineTransform::rotation(std::numbers::pi / 2).concatenating(AffineTransform::translation(50, 0));
    EXPECT_EQ(turned.applyToSize({1920, 1080}), (Size{-1080, 1920}));
    EXPECT_EQ(AffineTransform::scale(2, -1).applyToSize({3, 4}), (Size{6, -4}));
}

}  // namespace
