// How the layer kinds draw their content: shapes, gradients and text.
#include <algorithm>
#include <cmath>

#include "platform/ui/drawing_context.h"
#include "platform/ui/layers.h"
#include "platform/ui/presentation.h"

namespace ui {

namespace {

// A property as drawn: the value a running animation gives it, else the model's.
template <class T>
T animated(const Layer& layer, const char* key, T model, double time) {
    // The animation's value counts only when the variant holds exactly a `T`. A value of another
    // type, or no value for the key, falls through to the model.
    if (auto v = animatedValue(layer, key, time)) {
        if (auto* x = std::get_if<T>(&*v)) return *x;
    }
    return model;
}

// Colours need their own version because the model is optional while an animation supplies a plain
// `Color`. An animation can therefore colour a layer whose model has no colour at all.
std::optional<Color> animatedColor(const Layer& layer, const char* key, std::optional<Color> model, double time) {
    if (auto v = animatedValue(layer, key, time)) {
        if (auto* c = std::get_if<Color>(&*v)) return *c;
    }
    return model;
}

}  // namespace

void ShapeLayer::draw(DrawingContext& context, const Rect&) const {
    if (!path_ || path_->isEmpty()) return;
    double time = hasAnimations() ? context.time() : 0;
    auto fill = animatedColor(*this, "fillColor", fillColor_, time);
    auto stroke = animatedColor(*this, "strokeColor", strokeColor_, time);
    // The stroke range is clamped again although the setters clamp it, because an animated value
    // comes here without passing through them.
    StrokeStyle style{animated(*this, "lineWidth", lineWidth_, time), lineCap, lineJoin, lineDashPattern,
                      std::clamp(animated(*this, "strokeStart", strokeStart_, time), 0.0, 1.0),
                      std::clamp(animated(*this, "strokeEnd", strokeEnd_, time), 0.0, 1.0)};
    if (fill && !fill->isClear()) context.fillPath(*path_, *fill, fillRule);
    // The stroke goes over the fill, so the line's inner half stays visible. An empty or reversed
    // range such as 0.6 to 0.4 draws no stroke.
    if (stroke && !stroke->isClear() && style.lineWidth > 0 && style.strokeEnd > style.strokeStart)
        context.strokePath(*path_, *stroke, style);
}

void GradientLayer::draw(DrawingContext& context, const Rect& b) const {
    const GradientLayer& g = *this;
    if (g.colors.empty() || b.isEmpty()) return;
    std::size_t n = g.colors.size();
    imageio::Gradient gradient;
    for (std::size_t i = 0; i < n; ++i) {
        // Explicit locations apply only when there is one for each colour. Otherwise the colours
        // are spread evenly: three give 0, 0.5 and 1. A single colour is handled apart because it
        // would divide zero by zero.
        double location = g.locations.size() == n ? std::clamp(g.locations[i], 0.0, 1.0)
                          : n == 1                ? 0.0
                                                  : double(i) / double(n - 1);
        gradient.stops.push_back({location, g.colors[i]});
    }
    // Unit coordinates become layer coordinates: with x 10 and width 200, a start of 0.5 lands at
    // 110.
    Point s{b.x() + g.startPoint.x * b.width(), b.y() + g.startPoint.y * b.height()};
    Point e{b.x() + g.endPoint.x * b.width(), b.y() + g.endPoint.y * b.height()};
    context.saveState();
    context.clipToRect(b);
    switch (g.type) {
        case GradientType::conic:
            // Clockwise from the end point's direction.
            context.drawConicGradient(gradient, s, std::atan2(e.y - s.y, e.x - s.x));
            break;
        case GradientType::radial: {
            // An ellipse around the start point reaching the end point on each axis.
            double rx = std::abs(e.x - s.x), ry = std::abs(e.y - s.y);
            // A start and end level on one axis would give a zero radius there, so it borrows the
            // other radius and the ellipse becomes a circle. The default points in a 100 by 100
            // layer give radii 0 and 100, drawn as 100 and 100.
            if (rx < 1e-9) rx = ry;
            if (ry < 1e-9) ry = rx;
            context.drawRadialGradient(gradient, s, rx, ry);
            break;
        }
        default: context.drawLinearGradient(gradient, s, e, true); break;
    }
    context.restoreState();
}

void TextLayer::draw(DrawingContext& context, const Rect& b) const {
    const TextLayer& t = *this;
    TextBox box;
    box.rect = b;
    // Natural alignment is settled as left here, whatever the direction of the text.
    box.alignment = t.alignment == TextAlignment::natural ? TextAlignment::left : t.alignment;
    box.numberOfLines = t.wrapped ? 0 : 1;
    box.lineBreakMode = t.wrapped ? LineBreakMode::byWordWrapping : LineBreakMode::byClipping;
    box.centredVertically = false;
    drawText(context, t.string, t.font, t.foregroundColor.value_or(Color::white()), box);
}

}  // namespace ui
