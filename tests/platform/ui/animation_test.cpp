/*
 * Checks how view and layer changes turn into animations. A block applies its values at once and
 * leaves a record in the animation log and keyed animations on the layers, while completions wait
 * for the manual clock or the main queue. Layers outside a view animate by themselves, and
 * explicit animations can repeat for ever or a set number of times. The tests step the clock to
 * just before an end and then onto it, so the delays and durations are exact.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/animation.h"
#include "platform/ui/layers.h"
#include "platform/ui/view.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::AnimationOptions;
using ui::make;
using ui::Rect;
using ui::View;

class Animations : public uitest::WindowTest {};

TEST_F(Animations, ModelValuesApplyAtOnceAndTheCompletionWaitsForTheClock) {
    auto v = make<View>(Rect{0, 0, 100, 100});
    window->addSubview(v);
    std::vector<bool> completions;
    // The block runs inside the call, so alpha and frame already hold their final values below
    // although the delay has not passed.
    ui::animate(0.5, 0.25, AnimationOptions::curveEaseOut | AnimationOptions::beginFromCurrentState, [&] {
        v->setAlpha(0);
        v->setFrame({10, 20, 100, 100});
    }, [&](bool finished) { completions.push_back(finished); });

    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->frame(), Rect(10, 20, 100, 100));
    const auto& record = ui::animationLog().back();
    EXPECT_EQ(record.duration, 0.5);
    EXPECT_EQ(record.delay, 0.25);
    EXPECT_TRUE(ui::contains(record.options, AnimationOptions::beginFromCurrentState));
    EXPECT_EQ(ui::timingFor(record.options), ui::TimingFunction::easeOut);
    const auto* alpha = record.change(v->layer(), "opacity");
    ASSERT_TRUE(alpha);
    // The record keeps the value from before the block, here the full opacity of a new view, next
    // to the new one.
    EXPECT_EQ(std::get<double>(alpha->from), 1.0);
    EXPECT_EQ(std::get<double>(alpha->to), 0.0);
    // The centre moves from (50, 50) to (60, 70), so the frame change appears as a position
    // change.
    EXPECT_TRUE(record.changed(v->layer(), "position"));
    EXPECT_FALSE(record.changed(v->layer(), "bounds"));  // the size stayed
    EXPECT_EQ(v->layer().animationKeys(), (std::vector<std::string>{"opacity", "position"}));

    // The end is at 0.25 delay + 0.5 duration = 0.75 s. At 0.74 nothing may have been reported,
    // and the next 0.01 reaches it.
    clock.advance(0.74);
    EXPECT_TRUE(completions.empty());
    clock.advance(0.01);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(v->layer().animationKeys().empty());
}

// Even with nothing to wait for, the completion is queued. A caller can rely on its own code after
// animate running first.
TEST_F(Animations, ZeroDurationCompletesFromTheMainQueueNotInsideTheCall) {
    auto v = make<View>();
    int completed = 0;
    ui::animate(0, [&] { v->setAlpha(0.5); }, [&](bool) { ++completed; });
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(v->layer().animationKeys().empty());
    clock.drain();
    EXPECT_EQ(completed, 1);
}

TEST_F(Animations, RemovingTheLayerAnimationsEndsTheBlockUnfinished) {
    auto v = make<View>();
    std::vector<bool> completions;
    ui::animate(1.0, [&] { v->setAlpha(0); }, [&](bool finished) { completions.push_back(finished); });
    // Taking away the layer's animations ends the block early. Its completion gets false, but
    // still from the queue, hence the drain.
    v->layer().removeAllAnimations();
    clock.drain();
    EXPECT_EQ(completions, std::vector<bool>{false});
    clock.advance(2);
    EXPECT_EQ(completions, std::vector<bool>{false});  // once only
}

// A second block on a property does not replace the first. It gets a numbered key, and each block
// ends at its own time: 0.5 s before 1.0 s gives {2, 1}. A negative number would mean an
// unfinished block.
TEST_F(Animations, BlocksOfTheSamePropertyRunSideBySide) {
    auto v = make<View>();
    std::vector<int> done;
    ui::animate(1.0, [&] { v->setAlpha(0.5); }, [&](bool finished) { done.push_back(finished ? 1 : -1); });
    ui::animate(0.5, [&] { v->setAlpha(0.2); }, [&](bool finished) { done.push_back(finished ? 2 : -2); });
    EXPECT_EQ(v->layer().animationKeys(), (std::vector<std::string>{"opacity", "opacity-2"}));
    clock.advance(1.0);
    EXPECT_EQ(done, (std::vector<int>{2, 1}));
}

TEST_F(Animations, SpringsAndSuppressedAnimationsAreRecordedAsSuch) {
    auto v = make<View>();
    ui::animateWithSpring(1.8, 0, 1.9, 1.9, AnimationOptions::none, [&] { v->setCenter({5, 5}); });
    ASSERT_TRUE(ui::animationLog().back().spring);
    // A damping above 1 is recorded as given, not cut down to 1.
    EXPECT_EQ(ui::animationLog().back().spring->damping, 1.9);

    std::size_t before = ui::animationLog().size();
    // The value still changes, but no record and no layer animation come of it. The size taken
    // beforehand is needed because the log already holds the spring.
    ui::performWithoutAnimation([&] { ui::animate(0.3, [&] { v->setAlpha(0.1); }); });
    EXPECT_EQ(ui::animationLog().size(), before);
    EXPECT_EQ(v->alpha(), 0.1f);
    EXPECT_EQ(v->layer().animation("opacity"), nullptr);
}

TEST_F(Animations, FreeLayersAnimateImplicitlyUnlessTheTransactionDisablesActions) {
    auto host = make<View>(Rect{0, 0, 100, 100});
    auto free = std::make_shared<ui::Layer>();
    // This layer is not the backing layer of a view, which is what lets a plain property change
    // animate, for 0.25 s here.
    host->layer().insertSublayer(free, 0);

    free->setFrame({0, 0, 50, 50});
    ASSERT_TRUE(free->animation("bounds"));
    EXPECT_EQ(free->animation("bounds")->duration, 0.25);
    clock.advance(0.25);
    EXPECT_EQ(free->animation("bounds"), nullptr);

    {
        // The transaction lasts until the end of this block, so both setters must stay inside it.
        ui::Transaction transaction;
        transaction.setDisableActions(true);
        free->setFrame({0, 0, 80, 80});
        free->setCornerRadius(4.5);
    }
    EXPECT_TRUE(free->animationKeys().empty());
    EXPECT_EQ(free->bounds(), Rect(0, 0, 80, 80));
    host->setAlpha(0.3);  // a view's own layer never animates implicitly
    EXPECT_TRUE(host->layer().animationKeys().empty());
}

TEST_F(Animations, AnEndlessRotationSpinsUntilRemoved) {
    auto icon = make<View>(Rect{0, 0, 20, 20});
    ui::Animation spin;
    spin.keyPath = "transform.rotation.z";
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 2.0;
    spin.cumulative = true;
    spin.repeatCount = ui::Animation::repeatForever;
    // Starts as true so that the false expected later can only have come from didStop.
    bool stopped = false, finished = true;
    spin.didStop = [&](bool f) {
        stopped = true;
        finished = f;
    };
    icon->layer().addAnimation(spin, "rotationAnimation");
    // The clock has not moved since the animation was added, so this is also its start time.
    double start = dispatch::now();
    clock.advance(1000);
    ASSERT_TRUE(icon->layer().animation("rotationAnimation"));
    // One turn takes 2 s. After 3 s there is one full turn of 2 pi, kept because the animation is
    // cumulative, plus half a turn of pi: 3 pi.
    EXPECT_NEAR(*icon->layer().presentationScalar("transform.rotation.z", start + 3.0), 3 * std::numbers::pi, 1e-9);
    icon->layer().removeAnimation("rotationAnimation");
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
    // With the animation gone there is no presentation value to read.
    EXPECT_FALSE(icon->layer().presentationScalar("transform.rotation.z", start + 3.0));
}

// With autoreverse a cycle is 0.5 s there and 0.5 s back, so three repeats last 3.0 s. At 2.9 s it
// must still run, and the last 0.1 s ends it and removes its key.
TEST_F(Animations, FiniteRepeatsEndOnTheClock) {
    auto dot = make<View>();
    ui::Animation pulse;
    pulse.keyPath = "opacity";
    pulse.fromValue = 1.0;
    pulse.toValue = 0.0;
    pulse.duration = 0.5;
    pulse.repeatCount = 3;
    pulse.autoreverses = true;
    std::vector<bool> stops;
    pulse.didStop = [&](bool f) { stops.push_back(f); };
    dot->layer().addAnimation(pulse, "pulse");
    clock.advance(2.9);
    EXPECT_TRUE(stops.empty());
    clock.advance(0.1);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_TRUE(dot->layer().animationKeys().empty());
}

}  // namespace
