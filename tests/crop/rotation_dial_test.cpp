/*
 * Checks a rotation dial by its layout, by the angle its plate stands at, by what its callbacks
 * are told and by the pixels it draws. A drag reaches the dial as touches; the view model turns
 * successive touch points into a step, and the dial adds the step to the plate's angle and reports
 * the sum. The limit is applied on the way, so a step can be taken whole, cut short or dropped.
 * Within a test the calls build on the angle left by the earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "crop/rotation_dial.h"
#include "platform/ui/renderer.h"

namespace {

using quorin::CGAngle;
using quorin::DialConfig;
using quorin::RotationDial;
using quorin::cropPi;

double deg(double d) { return d * cropPi / 180; }

// The crop views' dial configuration.
DialConfig::Config cropDialConfig() {
    DialConfig::Config c;
    // Two separate settings: 45° bounds how far the plate turns, 40° how much of the rim to either
    // side of the bottom the width has to hold.
    c.rotationLimitType = DialConfig::RotationLimitType::limitTo(CGAngle::fromDegrees(45));
    c.angleShowLimitType = DialConfig::AnglehowLimitType::limitTo(CGAngle::fromDegrees(40));
    c.numberShowSpan = 1;
    c.backgroundColor = ui::Color::clear();
    return c;
}

struct DialFixture : ::testing::Test {
    // The dial stands at the origin without a parent, so window points for touch() can be computed
    // straight from the plate's centre.
    std::shared_ptr<RotationDial> dial = ui::make<RotationDial>(ui::Rect{0, 0, 234, 60}, cropDialConfig());
    // Plate angles in degrees as didRotate hands them over, not the steps that led to them.
    std::vector<double> reported;
    int finished = 0;

    DialFixture() {
        dial->didRotate = [this](CGAngle a) { reported.push_back(a.degrees()); };
        dial->didFinishedRotate = [this] { ++finished; };
    }

    // Touches as the window hands them over.
    void touch(ui::TouchPhase phase, std::vector<ui::Point> points) {
        // The list holds pointers into this vector, so it gets its full size first; growing it in
        // the loop could move the touches and leave the pointers dangling.
        std::vector<ui::Touch> touches(points.size());
        ui::Touches list;
        for (std::size_t i = 0; i < points.size(); ++i) {
            touches[i].phase = phase;
            touches[i].locationInWindow = points[i];
            list.push_back(&touches[i]);
        }
        ui::Event event;
        event.allTouches = list;
        switch (phase) {
        case ui::TouchPhase::began: dial->touchesBegan(list, event); break;
        case ui::TouchPhase::moved: dial->touchesMoved(list, event); break;
        default: dial->touchesEnded(list, event); break;
        }
    }
};

// The radius follows from half the width and the arc: 117 / sin 40° = 182.02, which gives the
// diameter 364.04 and the left edge 117 − 182.02 = −65.02. The plate's bottom is at −321.45 +
// 364.04 = 42.59, about 6 above the pointer's top.
TEST_F(DialFixture, TheVisibleArcShrinksToTheWidth) {
    const ui::Rect plate = dial->dialPlate->frame();
    EXPECT_NEAR(plate.x(), -65.02, 0.01);
    EXPECT_NEAR(plate.y(), -321.45, 0.01);
    EXPECT_NEAR(plate.width(), 364.04, 0.01);
    EXPECT_NEAR(plate.height(), 364.04, 0.01);
    EXPECT_NEAR(plate.width() / 2, 182.02, 0.01);
    const ui::Rect pointer = dial->pointer->path()->bounds();
    EXPECT_NEAR(pointer.minY(), 48.58, 0.01);
    EXPECT_NEAR(pointer.maxY(), 56.58, 0.01);
    EXPECT_NEAR(pointer.width(), 8 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(dial->showRadiansLimit, deg(40), 1e-12);
    EXPECT_EQ(dial->dialPlate->numberLayers().size(), 36u);
    // At span 1 the numbers stand 10° apart and turn negative past 180: index 19 is 190 − 360 =
    // −170, while index 18 stays 180.
    EXPECT_EQ(dial->dialPlate->numberLayers()[19]->string.string(), "-170");
    EXPECT_EQ(dial->dialPlate->numberLayers()[18]->string.string(), "180");
}

// With the default configuration the height sets the size: 124 less 10, 8 and 6 leaves a plate 100
// across. At span 2 the numbers are 20° apart, so index 10 is 200 − 360 = −160.
TEST(RotationDialLayoutTest, DefaultsShowTheWholePlateAndSpansThin) {
    RotationDial dial(ui::Rect{0, 0, 300, 124});
    const ui::Rect plate = dial.dialPlate->frame();
    EXPECT_DOUBLE_EQ(plate.width(), 124 - 10 - 8 - 6);
    EXPECT_DOUBLE_EQ(plate.y(), 10);
    EXPECT_DOUBLE_EQ(plate.midX(), 150);
    std::vector<std::string> numbers;
    for (const auto& n : dial.dialPlate->numberLayers()) numbers.push_back(n->string.string());
    EXPECT_EQ(numbers.size(), 18u);  // span 2
    EXPECT_EQ(numbers[1], "20");
    EXPECT_EQ(numbers[10], "-160");
    EXPECT_EQ(dial.dialPlate->numberLayers()[0]->font.pointSize, 11);
    for (int span : {0, -3}) {
        DialConfig::Config c;
        c.numberShowSpan = span;  // reads as 1
        EXPECT_EQ(RotationDial(ui::Rect{0, 0, 300, 124}, c).dialPlate->numberLayers().size(), 36u);
    }
    DialConfig::Config turned;
    turned.orientation = DialConfig::Orientation::right;
    RotationDial vertical(ui::Rect{0, 0, 60, 234}, turned);
    // The holder is laid out 234 by 60 in its own coordinates, and its transform turns it into the
    // 60 wide frame; b is the sine of that quarter turn, hence 1.
    EXPECT_EQ(vertical.dialPlateHolder->bounds().size, (ui::Size{234, 60}));
    EXPECT_NEAR(vertical.dialPlateHolder->frame().x(), 0, 1e-9);
    EXPECT_NEAR(vertical.dialPlateHolder->frame().width(), 60, 1e-9);
    EXPECT_NEAR(vertical.dialPlateHolder->transform().b, 1, 1e-12);
}

// turnPlateWithinLimit adds a step to the present angle and returns whether it was taken whole.
// From 44° a step of 10° would reach 54°, so the plate stops at 45° and the result is false.
TEST_F(DialFixture, TheLimitClampsAwayFromZeroButNotAcrossIt) {
    EXPECT_TRUE(dial->turnPlateWithinLimit(CGAngle::fromDegrees(44)));
    EXPECT_NEAR(dial->currentPlateAngle().degrees(), 44, 1e-4);
    EXPECT_FALSE(dial->turnPlateWithinLimit(CGAngle::fromDegrees(10)));
    EXPECT_NEAR(dial->currentPlateAngle().degrees(), 45, 1e-4);
    // From +10°, −60° reaches −50°: one step across zero is not clamped.
    dial->setPlateAngle(CGAngle::fromDegrees(10), false);
    EXPECT_TRUE(dial->turnPlateWithinLimit(CGAngle::fromDegrees(-60)));
    EXPECT_NEAR(dial->currentPlateAngle().degrees(), -50, 1e-4);
    // Beyond the limit an absolute angle is ignored.
    dial->setPlateAngle(CGAngle::fromDegrees(46), false);
    EXPECT_NEAR(dial->currentPlateAngle().degrees(), -50, 1e-4);
    // The angle is read in single precision.
    dial->setPlateAngle(CGAngle::fromRadians(0.1), false);
    // The comparison is exact, so the expected value repeats the float casts; worked out in double
    // it would differ in the last digits.
    EXPECT_EQ(dial->currentPlateAngle().radians, double(std::atan2(float(std::sin(0.1)), float(std::cos(0.1)))));
}

// Assigning rotationAngle hands the dial a step, and didRotate gets the resulting plate angle:
// from 45°, a step of −5° is reported as 40°. A clamped step moves the plate without a report.
TEST_F(DialFixture, StepsThroughTheViewModelAreReportedOrDropped) {
    dial->viewModel.rotationAngle = CGAngle::fromDegrees(44);
    dial->viewModel.rotationAngle = CGAngle::fromDegrees(10);  // clamped to 45°, not reported
    dial->viewModel.rotationAngle = CGAngle::fromDegrees(50);  // beyond the limit: dropped
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 44, 1e-4);
    EXPECT_NEAR(dial->currentPlateAngle().degrees(), 45, 1e-4);
    dial->viewModel.rotationAngle = CGAngle::fromDegrees(-5);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[1], 40, 1e-4);
}

TEST_F(DialFixture, DraggingOneFingerTurnsThePlateWithIt) {
    const ui::Point c = dial->viewModel.rotationCal->midPoint;
    EXPECT_NEAR(c.x, 117, 1e-9);
    EXPECT_NEAR(c.y, -321.45 + 182.02, 0.01);
    // The distance from the centre does not enter the result, since a step is the change of angle
    // about midPoint.
    const double r = 200;
    // y grows downwards, so 90° is straight below the centre, and larger values of degrees carry
    // the finger from the bottom towards the left.
    auto at = [&](double degrees) {
        return ui::Point{c.x + r * std::cos(deg(90 + degrees)), c.y + r * std::sin(deg(90 + degrees))};
    };
    touch(ui::TouchPhase::began, {at(0)});
    EXPECT_TRUE(reported.empty());
    touch(ui::TouchPhase::moved, {at(5)});
    touch(ui::TouchPhase::moved, {at(12)});
    touch(ui::TouchPhase::moved, {at(30), at(0)});  // two touches: ignored
    touch(ui::TouchPhase::ended, {at(12)});
    // Two reports for two one-finger moves, as running sums: 5, then 5 + 7 = 12. The two-finger
    // move in between adds none.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[0], 5, 1e-3);
    EXPECT_NEAR(reported[1], 12, 1e-3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(dial->viewModel.touchPoint());
    // A tap: one end of turning, no step.
    touch(ui::TouchPhase::began, {at(40)});
    touch(ui::TouchPhase::ended, {at(40)});
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(finished, 2);
    // Two touches at the start are ignored as well.
    touch(ui::TouchPhase::began, {at(0), at(10)});
    EXPECT_FALSE(dial->viewModel.touchPoint());
    EXPECT_EQ(dial->hitTest({10, 10}, nullptr), dial.get());
    // The dial is 60 high, so y = 70 misses it. At y = 10 the hit is the dial itself rather than a
    // view inside it, which lets it receive the touches.
    EXPECT_EQ(dial->hitTest({10, 70}, nullptr), nullptr);
}

TEST(RotationDialViewModelTest, StepsAreFoldedIntoHalfATurn) {
    quorin::RotationDialViewModel model;
    std::vector<double> steps;
    auto token = model.rotationAngle.observe(0, [&](const auto& change) { steps.push_back(change.newValue.radians); });
    model.setTouchPoint(ui::Point{10, 0});  // no calculator yet
    model.setTouchPoint(ui::Point{0, 10});
    EXPECT_TRUE(steps.empty());
    model.rotationCal = quorin::RotationCalculator{};
    model.setTouchPoint(ui::Point{10, -0.001});  // just above +x: φ ≈ 2π
    model.setTouchPoint(ui::Point{10, 0.001});   // just below: φ ≈ 0, raw step ≈ −2π
    model.setTouchPoint(ui::Point{10, 0.001});   // no movement: a zero step is published too
    // Three points give three steps, so the first of them already had a predecessor: the point set
    // before the calculator arrived was kept although it published nothing.
    ASSERT_EQ(steps.size(), 3u);
    // The points lie 0.0001 rad to either side of the +x axis. The raw step 0.0001 − 6.2831 is
    // brought back by 2π to 0.0002; unfolded, the plate would jump by a full turn.
    EXPECT_NEAR(steps[1], 0.0002, 1e-5);
    EXPECT_EQ(steps[2], 0);
    model.setTouchPoint(ui::Point{10, 0});
    model.setTouchPoint(ui::Point{-10, 0});  // half a turn stays half a turn
    ASSERT_EQ(steps.size(), 5u);
    // The sign of a half turn is left open, so only its size is compared.
    EXPECT_NEAR(std::fabs(steps[4]), cropPi, 1e-6);
}

// Without a plate a turn is refused, the angle reads 0, and the view model gets no calculator,
// without which it publishes no steps.
TEST(RotationDialBuildTest, ADialWithoutPlateNeitherTurnsNorPublishes) {
    RotationDial dial(RotationDial::Unbuilt{});
    EXPECT_FALSE(dial.turnPlateWithinLimit(CGAngle::fromDegrees(5)));
    EXPECT_EQ(dial.currentPlateAngle().radians, 0);
    EXPECT_FALSE(dial.viewModel.rotationCal);
}

TEST(RotationDialRenderTest, APointerAtTheBottomCentreAndMarksWhereTheGeometryPutsThem) {
    // Pure colours let one channel tell the parts apart: red for big marks, green for small ones,
    // blue for numbers. White raises all three, so the pointer has to be kept out of the other
    // readings.
    DialConfig::Config c = cropDialConfig();
    c.backgroundColor = ui::Color::black();
    c.indicatorColor = ui::Color::white();
    c.bigScaleColor = ui::Color::rgb(1, 0, 0);
    c.smallScaleColor = ui::Color::rgb(0, 1, 0);
    c.numberColor = ui::Color::rgb(0, 0, 1);
    RotationDial dial(ui::Rect{0, 0, 234, 60}, c);
    // At scale 2 a pixel index is twice the point: the middle x of 117 becomes 234, and row 108 is
    // y = 54, inside the pointer's 48.58 to 56.58.
    const imageio::Image strip = ui::render(dial, 2);
    // The pointer: white at the bottom centre, black beside its base.
    EXPECT_GT(strip.colorAt(234, 108).red, 0.9);
    EXPECT_GT(strip.colorAt(234, 108).blue, 0.9);
    EXPECT_LT(strip.colorAt(234 + 30, 108).red, 0.1);
    // Mark centres lie on the rim: the 10° mark beside the bottom one is
    // at the centre plus the radius turned 10°, in red.
    const ui::Point centre = dial.dialPlate->frame().center();
    const double r = dial.dialPlate->frame().width() / 2;
    auto at = [&](double degreesFromBottom) {
        const double a = deg(90 + degreesFromBottom);
        // For 10° the point is x = 117 − 31.61 = 85.39 and y = −139.43 + 179.25 = 39.82, which
        // gives pixel (171, 79).
        return std::pair{int(std::lround(2 * (centre.x + r * std::cos(a)))), int(std::lround(2 * (centre.y + r * std::sin(a)) - 1))};
    };
    auto redAt = [&](double d) {
        auto [x, y] = at(d);
        double best = 0;
        // The brightest of 5 by 5 pixels is taken, so rounding and softened edges do not decide
        // the result.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) best = std::max(best, strip.colorAt(x + dx, y + dy).red);
        return best;
    };
    EXPECT_GT(redAt(10), 0.8);
    EXPECT_GT(redAt(-20), 0.8);
    EXPECT_LT(redAt(5), 0.2);  // no big mark between
    // The number "0" stands in blue above the bottom mark.
    double blue = 0;
    // The rows run from 18 to 2 points above the rim's lowest point, which leaves out the white
    // pointer below it.
    for (int y = int(2 * (centre.y + r - 18)); y < int(2 * (centre.y + r - 2)); ++y)
        for (int x = 234 - 10; x <= 234 + 10; ++x) blue = std::max(blue, strip.colorAt(x, y).blue);
    EXPECT_GT(blue, 0.5);
}

}  // namespace
