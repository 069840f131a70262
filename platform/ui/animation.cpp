/*
 * Runs animation blocks at once and turns the layer changes made inside them into timed
 * animations. runBlock makes its scope the innermost one; layer code fetches it through
 * currentAnimationScope and hands each change to recordChange, which logs it and adds an animation
 * to the layer. A block's timer and its layer animations share one CompletionGroup, and the first
 * to report wins. The scope pointer, the suppression depth and the log are unguarded globals, so
 * the calls belong on one thread.
 */
#include "platform/ui/animation.h"

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"

namespace ui {

namespace {

// One animate call's completion, run once.
struct CompletionGroup {
    AnimationCompletion completion;
    bool fired = false;

    void fire(bool finished) {
        if (fired) return;
        // Set before the call, so a completion that leads back here cannot run twice.
        fired = true;
        if (completion) completion(finished);
    }
};

std::deque<AnimationRecord>& log() {
    // Built on first use, so it does not depend on the order in which globals in different files
    // are initialised.
    static std::deque<AnimationRecord> records;
    return records;
}

// A depth and not a flag, so the end of a nested performWithoutAnimation does not switch
// animations back on for the outer one.
int suppressDepth = 0;

}  // namespace

namespace detail {

// Lives on runBlock's stack for as long as the block runs; outer links to the enclosing block's
// scope, so nested blocks record separately.
struct AnimationScope {
    AnimationRecord record;
    std::shared_ptr<CompletionGroup> group;
    AnimationScope* outer = nullptr;
};

namespace {
AnimationScope* innermost = nullptr;
}

// Null under suppression even inside a running block, so changes made by a nested
// performWithoutAnimation do not join that block's record.
AnimationScope* currentAnimationScope() { return suppressDepth > 0 ? nullptr : innermost; }
bool animationsSuppressed() { return suppressDepth > 0; }

void recordChange(AnimationScope& scope, Layer& layer, const char* key, const AnimationValue& from,
                  const AnimationValue& to) {
    // Logged even when the duration is zero, though no animation is added then. The layer is held
    // weakly, so the log does not keep it alive.
    scope.record.changes.push_back({layer.weak_from_this(), key, from, to});
    if (scope.record.duration <= 0) return;
    Animation animation;
    animation.keyPath = key;
    animation.fromValue = from;
    animation.toValue = to;
    animation.duration = scope.record.duration;
    animation.delay = scope.record.delay;
    animation.timing = timingFor(scope.record.options);
    animation.spring = scope.record.spring;
    if (contains(scope.record.options, AnimationOptions::repeat)) animation.repeatCount = Animation::repeatForever;
    animation.autoreverses = contains(scope.record.options, AnimationOptions::autoreverse);
    // Weak, so an animation left on a layer does not prolong the life of the completion and
    // whatever it captured.
    std::weak_ptr<CompletionGroup> group = scope.group;
    animation.didStop = [group](bool finished) {
        if (finished) return;  // the block's own timer reports the normal end
        if (auto g = group.lock()) {
            // Queued so that the completion does not run inside the code that is removing the
            // animation; the captured g keeps the group alive until then.
            dispatch::Queue::main().async([g] { g->fire(false); });
        }
    };
    // Blocks add up: a second animation of the same property runs beside the
    // first under a numbered key, and each block completes on its own.
    std::string k = key;
    // Finds the first free key: "position", then "position-2", then "position-3".
    for (int n = 2; layer.animation(k); ++n) k = std::string(key) + "-" + std::to_string(n);
    layer.addAnimation(animation, k);
}

}  // namespace detail

TimingFunction timingFor(AnimationOptions options) {
    // The curve sits in bits 16 to 19. curveLinear is 3 << 16 and yields 3; the mask drops the low
    // flags and transitionCrossDissolve at bit 20 and up. Ease in-out is 0 and takes the default.
    switch ((std::uint32_t(options) >> 16) & 0xF) {
        case 1: return TimingFunction::easeIn;
        case 2: return TimingFunction::easeOut;
        case 3: return TimingFunction::linear;
        default: return TimingFunction::easeInEaseOut;
    }
}

namespace {

void runBlock(double duration, double delay, AnimationOptions options, std::optional<SpringParameters> spring,
              const std::function<void()>& animations, AnimationCompletion completion) {
    auto group = std::make_shared<CompletionGroup>();
    group->completion = std::move(completion);
    // With animations off the block still runs and its changes stand, but no scope opens; the
    // completion hears true from the main queue.
    if (suppressDepth > 0) {
        if (animations) animations();
        dispatch::Queue::main().async([group] { group->fire(true); });
        return;
    }
    detail::AnimationScope scope;
    scope.record.startTime = dispatch::now();
    scope.record.duration = duration > 0 ? duration : 0;
    scope.record.delay = delay > 0 ? delay : 0;
    scope.record.options = options;
    scope.record.spring = spring;
    scope.group = group;
    scope.outer = detail::innermost;
    detail::innermost = &scope;
    if (animations) animations();
    // Restores the enclosing block before this scope goes out of use, so later changes are
    // recorded there.
    detail::innermost = scope.outer;

    auto& records = log();
    // Pushed only after the block has returned, so a nested block's record comes before that of
    // the block around it.
    records.push_back(std::move(scope.record));
    if (records.size() > 256) records.pop_front();

    if (contains(options, AnimationOptions::repeat) && duration > 0) return;  // runs until removed
    // Negative values count as zero: 0.3 with a delay of 0.1 fires after 0.4, and 0.3 with a delay
    // of -1 after 0.3.
    double total = (duration > 0 ? duration : 0) + (delay > 0 ? delay : 0);
    dispatch::Queue::main().asyncAfter(total, [group] { group->fire(true); });
}

}  // namespace

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
             AnimationCompletion completion) {
    runBlock(duration, delay, options, std::nullopt, animations, std::move(completion));
}

void animate(double duration, const std::function<void()>& animations, AnimationCompletion completion) {
    runBlock(duration, 0, AnimationOptions::none, std::nullopt, animations, std::move(completion));
}

void animateWithSpring(double duration, double delay, double damping, double initialVelocity, AnimationOptions options,
                       const std::function<void()>& animations, AnimationCompletion completion) {
    runBlock(duration, delay, options, SpringParameters{damping, initialVelocity}, animations, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& block) {
    ++suppressDepth;
    if (block) block();
    --suppressDepth;
}

bool areAnimationsEnabled() { return suppressDepth == 0; }

// Returns the first match, so if a property changed twice in a block this gives the earlier
// change. A layer that has been destroyed locks to null and matches nothing. The pointer is good
// only while the record stays unchanged.
const PropertyChange* AnimationRecord::change(const Layer& layer, std::string_view key) const {
    for (const auto& c : changes) {
        if (c.key == key && c.layer.lock().get() == &layer) return &c;
    }
    return nullptr;
}

// This is the live log and not a copy: new blocks and clearAnimationLog alter it, so do not keep
// references to its records.
const std::deque<AnimationRecord>& animationLog() { return log(); }
void clearAnimationLog() { log().clear(); }

}  // namespace ui
