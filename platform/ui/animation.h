// View animation blocks.
//
// `animate` runs its block at once, so the model values (frames, alpha,
// transforms, colours) are final when it returns; it records how long the
// animation lasts and which layer properties changed, adds the matching
// animations to the layers, and runs the completion on the program's clock
// once delay + duration have passed (finished: true), or as soon as one of
// its layer animations is removed early (finished: false). A zero duration
// still runs the completion from the main queue, never inside the call.
//
// Every block is kept in a short log that tests and the renderer read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/layer.h"

namespace ui {

enum class AnimationOptions : std::uint32_t {
    none = 0,
    layoutSubviews = 1u << 0,
    allowUserInteraction = 1u << 1,
    beginFromCurrentState = 1u << 2,
    repeat = 1u << 3,
    autoreverse = 1u << 4,
    curveEaseInOut = 0u << 16,
    curveEaseIn = 1u << 16,
    curveEaseOut = 2u << 16,
    curveLinear = 3u << 16,
    transitionCrossDissolve = 5u << 20,
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return AnimationOptions(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool contains(AnimationOptions set, AnimationOptions option) {
    return option == AnimationOptions::none ? set == option
                                            : (std::uint32_t(set) & std::uint32_t(option)) == std::uint32_t(option);
}
TimingFunction timingFor(AnimationOptions options);

using AnimationCompletion = std::function<void(bool finished)>;

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
             AnimationCompletion completion = {});
void animate(double duration, const std::function<void()>& animations, AnimationCompletion completion = {});
void animateWithSpring(double duration, double delay, double damping, double initialVelocity, AnimationOptions options,
                       const std::function<void()>& animations, AnimationCompletion completion = {});
// Runs the block with animations off: no records, no implicit actions.
void performWithoutAnimation(const std::function<void()>& block);
bool areAnimationsEnabled();

struct PropertyChange {
    std::weak_ptr<Layer> layer;
    std::string key;  // "position", "bounds", "opacity", "transform", "backgroundColor", ...
    AnimationValue from;
    AnimationValue to;
};

struct AnimationRecord {
    double startTime = 0;  // clock time of the call
    double duration = 0;
    double delay = 0;
    AnimationOptions options = AnimationOptions::none;
    std::optional<SpringParameters> spring;
    std::vector<PropertyChange> changes;

    const PropertyChange* change(const Layer& layer, std::string_view key) const;
    bool changed(const Layer& layer, std::string_view key) const { return change(layer, key) != nullptr; }
};

// The most recent animation blocks, oldest first (the last 256).
const std::deque<AnimationRecord>& animationLog();
void clearAnimationLog();

namespace detail {
// The innermost running `animate` block, if any (for Layer::didChange).
struct AnimationScope;
AnimationScope* currentAnimationScope();
void recordChange(AnimationScope& scope, Layer& layer, const char* key, const AnimationValue& from,
                  const AnimationValue& to);
bool animationsSuppressed();
}  // namespace detail

}  // namespace ui
