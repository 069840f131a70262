// Layer kinds with content of their own, each drawing itself: shapes (a
// path filled and stroked), gradients, text, and replicators that draw
// their sublayers several times, each copy transformed from the previous.
// Setters mark the layer as changed; the plain data members are meant to be
// set while a layer is built: a change to them once it is on screen shows
// after `setNeedsDisplay()`.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/drawing_context.h"
#include "platform/ui/layer.h"
#include "platform/ui/text.h"

namespace ui {

class ShapeLayer : public Layer {
public:
    const std::optional<Path>& path() const { return path_; }
    void setPath(std::optional<Path> path);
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
    void draw(DrawingContext& context, const Rect& rect) const override;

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

    void draw(DrawingContext& context, const Rect& rect) const override;
};

class TextLayer : public Layer {
public:
    AttributedString string;
    Font font = Font::system(36);
    std::optional<Color> foregroundColor = Color::white();
    TextAlignment alignment = TextAlignment::natural;
    bool wrapped = false;
    double contentsScale = 1;

    void draw(DrawingContext& context, const Rect& rect) const override;
};

class ReplicatorLayer : public Layer {
public:
    int instanceCount = 1;
    AffineTransform instanceTransform;  // from one copy to the next
    double instanceDelay = 0;
};

}  // namespace ui
