// What a layer shows while animations run: timing, repeats and reversals,
// and values between two ends.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/ui/presentation.h"

namespace {

// Every animation here begins at 10 and lasts 1, so time minus 10 counts the runs. A repeat count
// of 0 still plays once. At 11.25 a repeating animation is a quarter into its second run, 0.25,
// while a reversing one is a quarter into its way back, 1 - 0.25 = 0.75.
TEST(Presentation, ProgressThroughTimingRepeatsAndReversals) {
    auto animation = [](ui::TimingFunction timing, float repeats, bool reverses) {
        ui::Animation a;
        a.keyPath = "opacity";
        a.duration = 1;
        a.beginTime = 10;
        a.timing = timing;
        a.repeatCount = repeats;
        a.autoreverses = reverses;
        return a;
    };
    struct Case {
        const char* name;
        ui::Animation a;
        double time;
        double progress;
    };
    using T = ui::TimingFunction;
    const std::vector<Case> cases = {
        {"before it begins: the from value", animation(T::linear, 0, false), 9, 0},
        {"linear half way", animation(T::linear, 0, false), 10.5, 0.5},
        {"ease in starts slowly", animation(T::easeIn, 0, false), 10.25, 0.093},
        {"ease out starts quickly", animation(T::easeOut, 0, false), 10.25, 0.378},
        {"ease in and out is symmetric", animation(T::easeInEaseOut, 0, false), 10.5, 0.5},
        {"held at the end", animation(T::linear, 0, false), 20, 1},
        {"second run of a repeat", animation(T::linear, 3, false), 11.25, 0.25},
        {"reversing on the way back", animation(T::linear, 0, true), 11.25, 0.75},
        {"a reversed animation ends where it began", animation(T::linear, 0, true), 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ui::animationProgress(c.a, c.time), c.progress, 0.002);
    }
    ui::Animation spring = animation(T::linear, 0, false);
    spring.spring = ui::SpringParameters{0.5, 0};
    // Progress is not limited to 0 ... 1: code that uses it must cope with values past the end. By
    // the end of the duration the spring has settled.
    EXPECT_GT(ui::animationProgress(spring, 10.3), 1) << "an underdamped spring overshoots";
    EXPECT_NEAR(ui::animationProgress(spring, 11), 1, 0.002);
}

TEST(Presentation, ValuesBetweenTwoEnds) {
    // A quarter turn half done is turned by an eighth at full size, not shrunk.
    auto turn = ui::interpolate(ui::AffineTransform::identity(), ui::AffineTransform::rotation(std::numbers::pi / 2), 0.5);
    // Averaging the matrix entries instead would give a = b = 0.5, a scale of about 0.707, which
    // the hypot check rules out.
    auto t = std::get<ui::AffineTransform>(turn);
    EXPECT_NEAR(t.rotationAngle(), std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-9);
    // Across the half turn's seam, the short way round.
    auto seam = std::get<ui::AffineTransform>(ui::interpolate(ui::AffineTransform::rotation(3.0), ui::AffineTransform::rotation(-3.0), 0.5));
    // From 3 to -3 the short way is about 0.283 through pi, not 6 back through zero. The middle
    // may be reported as pi or -pi, so only its size is compared.
    EXPECT_NEAR(std::abs(seam.rotationAngle()), std::numbers::pi, 1e-9);

    // The missing end takes the other colour's red, green and blue with no alpha, so only the
    // alpha moves: 0.25 of 1.
    auto colour = std::get<ui::Color>(ui::interpolate(ui::AnimationValue{}, ui::Color::redColor(), 0.25));
    EXPECT_EQ(colour, (ui::Color{1, 0, 0, 0.25})) << "an absent colour fades in";
    auto frame = std::get<ui::Rect>(ui::interpolate(ui::Rect{0, 0, 10, 10}, ui::Rect{10, 20, 30, 40}, 0.5));
    EXPECT_EQ(frame, (ui::Rect{5, 10, 20, 25}));
    EXPECT_EQ(std::get<ui::Point>(ui::interpolate(2.0, ui::Point{1, 1}, 0.5)), (ui::Point{1, 1})) << "kinds differ: the to value";
}

// The layer's own opacity stays 0.2 throughout; the animations only change what is shown for the
// time passed in. At 101 the two-second fade is half done: 1 - 0.8 / 2 = 0.6.
TEST(Presentation, LayerShowsItsRunningAnimations) {
    auto layer = std::make_shared<ui::Layer>();
    layer->setOpacity(0.2f);
    ui::Animation fade;
    fade.keyPath = "opacity";
    fade.fromValue = 1.0;
    fade.toValue = 0.2;
    fade.duration = 2;
    fade.beginTime = 100;
    fade.timing = ui::TimingFunction::linear;
    layer->addAnimation(fade, "fade");
    ui::Animation spin;
    spin.keyPath = "transform.rotation.z";
    spin.fromValue = 0.0;
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1;
    spin.beginTime = 100;
    spin.timing = ui::TimingFunction::linear;
    spin.repeatCount = ui::Animation::repeatForever;
    layer->addAnimation(spin, "spin");

    ui::Presentation p = ui::presentation(*layer, 101);
    EXPECT_NEAR(p.opacity, 0.6, 1e-6);
    EXPECT_NEAR(p.transform.rotationAngle(), 0, 1e-9);  // a whole turn
    // A quarter of a second into a one-second turn is a quarter turn.
    EXPECT_NEAR(ui::presentation(*layer, 100.25).transform.rotationAngle(), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(ui::presentation(*layer, 99).opacity, 1, 1e-6) << "waiting to begin shows the from value";
    layer->removeAllAnimations();
    // With the animations gone the layer's own value shows again, whatever the time.
    EXPECT_NEAR(ui::presentation(*layer, 101).opacity, 0.2, 1e-6);
}

}  // namespace
