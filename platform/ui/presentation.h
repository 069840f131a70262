// What a layer shows at a moment: its model values moved by the animations
// running on it (timing curves, springs, repeats and reversals included).
// The renderer draws these; the model values stay final as `animate` left
// them.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/layer.h"

namespace ui {

struct Presentation {
    Rect bounds;
    Point position;
    Point anchorPoint;
    AffineTransform transform;
    float opacity = 1;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    std::optional<Color> shadowColor;
    float shadowOpacity = 0;
    Size shadowOffset;
    double shadowRadius = 0;

    // This layer's space to its parent's, as Layer::transformToParent.
    AffineTransform transformToParent() const;
};

Presentation presentation(const Layer& layer, double time);

// The value an animation gives `keyPath` at `time` (the most recently added
// one that drives it); none when no animation does.
std::optional<AnimationValue> animatedValue(const Layer& layer, const std::string& keyPath, double time);

// Where an animation is at `time`, from 0 (its from value) to 1 (its to
// value), after its timing curve; springs may pass 1 on the way.
double animationProgress(const Animation& animation, double time);

// The value between two of the same kind (transforms move through scale,
// rotation and translation); `to` when the kinds differ.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double progress);

}  // namespace ui
