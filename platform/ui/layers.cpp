#include "platform/ui/layers.h"

#include <algorithm>

namespace ui {

namespace {
AnimationValue colorValue(const std::optional<Color>& c) { return c ? AnimationValue(*c) : AnimationValue(); }
}  // namespace

void ShapeLayer::setFillColor(std::optional<Color> color) {
    auto old = fillColor_;
    fillColor_ = color;
    didChange("fillColor", colorValue(old), colorValue(color));
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
    auto old = strokeColor_;
    strokeColor_ = color;
    didChange("strokeColor", colorValue(old), colorValue(color));
}

void ShapeLayer::setLineWidth(double width) {
    double old = lineWidth_;
    lineWidth_ = width;
    didChange("lineWidth", old, width);
}

void ShapeLayer::setStrokeStart(double value) {
    double old = strokeStart_;
    strokeStart_ = std::clamp(value, 0.0, 1.0);
    didChange("strokeStart", old, strokeStart_);
}

void ShapeLayer::setStrokeEnd(double value) {
    double old = strokeEnd_;
    strokeEnd_ = std::clamp(value, 0.0, 1.0);
    didChange("strokeEnd", old, strokeEnd_);
}

AnimationValue ShapeLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "fillColor") return colorValue(fillColor_);
    if (keyPath == "strokeColor") return colorValue(strokeColor_);
    if (keyPath == "lineWidth") return lineWidth_;
    if (keyPath == "strokeStart") return strokeStart_;
    if (keyPath == "strokeEnd") return strokeEnd_;
    return Layer::modelValue(keyPath);
}

}  // namespace ui
