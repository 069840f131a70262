// Layer kinds with content of their own, as data for the renderer: shapes
// (a path filled and stroked), gradients, text, and replicators that draw
// their sublayers several times, each copy transformed from the previous.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/layer.h"
#include "platform/ui/text.h"

namespace ui {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

class ShapeLayer : public Layer {
public:
    const std::optional<Path>& path() const { return path_; }
    void setPath(std::optional<Path> path) { path_ = std::move(path); }
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color);
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double value);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double value);
    FillRule fillRule = FillRule::nonZero;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    std::vector<double> lineDashPattern;

    AnimationValue modelValue(const std::string& keyPath) const override;

private:
    std::optional<Path> path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
};

enum class GradientType { axial, radial, conic };

class GradientLayer : public Layer {
public:
    std::vector<Color> colors;
    std::vector<double> locations;  // empty: evenly spread
    Point startPoint{0.5, 0};       // unit coordinates of the bounds
    Point endPoint{0.5, 1};
    GradientType type = GradientType::axial;
};

class TextLayer : public Layer {
public:
    AttributedString string;
    Font font = Font::system(36);
    std::optional<Color> foregroundColor = Color::white();
    TextAlignment alignment = TextAlignment::natural;
    bool wrapped = false;
    double contentsScale = 1;
};

class ReplicatorLayer : public Layer {
public:
    int instanceCount = 1;
    AffineTransform instanceTransform;  // from one copy to the next
    double instanceDelay = 0;
};

}  // namespace ui
