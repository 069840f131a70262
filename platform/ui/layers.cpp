/*
 * Changes a shape's path, colours and stroke, and reports the current model values by key. The
 * setters that pass a key to `change` and the lookup in `modelValue` must use the same strings,
 * which are also the ones drawing asks animations for.
 */
#include "platform/ui/layers.h"

#include <algorithm>

namespace ui {

// The path has no key in `modelValue`, so it bypasses `change` and requests the redraw itself.
void ShapeLayer::setPath(std::optional<Path> path) {
    path_ = std::move(path);
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(std::optional<Color> color) { change(fillColor_, color, "fillColor"); }
void ShapeLayer::setStrokeColor(std::optional<Color> color) { change(strokeColor_, color, "strokeColor"); }
void ShapeLayer::setLineWidth(double width) { change(lineWidth_, width, "lineWidth"); }
// Clamped before it is stored, so 1.4 is kept as 1.
void ShapeLayer::setStrokeStart(double value) { change(strokeStart_, std::clamp(value, 0.0, 1.0), "strokeStart"); }
void ShapeLayer::setStrokeEnd(double value) { change(strokeEnd_, std::clamp(value, 0.0, 1.0), "strokeEnd"); }

AnimationValue ShapeLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "fillColor") return animationValue(fillColor_);
    if (keyPath == "strokeColor") return animationValue(strokeColor_);
    if (keyPath == "lineWidth") return lineWidth_;
    if (keyPath == "strokeStart") return strokeStart_;
    if (keyPath == "strokeEnd") return strokeEnd_;
    return Layer::modelValue(keyPath);
}

}  // namespace ui
