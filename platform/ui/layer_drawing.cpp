// How the layer kinds draw their content: shapes, gradients and text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/cairo_support.h"
#include "platform/ui/layers.h"
#include "platform/ui/presentation.h"

namespace ui {

using namespace drawing;

namespace {

// A property as drawn: the value a running animation gives it, else the model's.
template <class T>
T animated(const Layer& layer, const char* key, T model, double time) {
    if (auto v = animatedValue(layer, key, time)) {
        if (auto* x = std::get_if<T>(&*v)) return *x;
    }
    return model;
}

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
    StrokeStyle style{animated(*this, "lineWidth", lineWidth_, time), lineCap, lineJoin, lineDashPattern,
                      std::clamp(animated(*this, "strokeStart", strokeStart_, time), 0.0, 1.0),
                      std::clamp(animated(*this, "strokeEnd", strokeEnd_, time), 0.0, 1.0)};
    if (fill && !fill->isClear()) context.fillPath(*path_, *fill, fillRule);
    if (stroke && !stroke->isClear() && style.lineWidth > 0 && style.strokeEnd > style.strokeStart)
        context.strokePath(*path_, *stroke, style);
}

void GradientLayer::draw(DrawingContext& context, const Rect& b) const {
    const GradientLayer& g = *this;
    cairo_t* cr = context.cairo();
    if (g.colors.empty() || b.isEmpty()) return;
    std::size_t n = g.colors.size();
    auto location = [&](std::size_t i) {
        if (g.locations.size() == n) return std::clamp(g.locations[i], 0.0, 1.0);
        return n == 1 ? 0.0 : double(i) / double(n - 1);
    };
    Point s{b.x() + g.startPoint.x * b.width(), b.y() + g.startPoint.y * b.height()};
    Point e{b.x() + g.endPoint.x * b.width(), b.y() + g.endPoint.y * b.height()};
    cairo_save(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_clip(cr);
    cairo_pattern_t* pattern;
    if (g.type == GradientType::conic) {
        // Mesh patches fanning round the start point, clockwise from the end point's direction.
        auto colorAt = [&](double f) {
            std::size_t k = 0;
            while (k + 1 < n && location(k + 1) < f) ++k;
            double l0 = location(k), l1 = k + 1 < n ? location(k + 1) : l0;
            double t = l1 > l0 ? std::clamp((f - l0) / (l1 - l0), 0.0, 1.0) : 0;
            const Color& c0 = g.colors[k];
            const Color& c1 = g.colors[std::min(k + 1, n - 1)];
            return Color{c0.red + (c1.red - c0.red) * t, c0.green + (c1.green - c0.green) * t,
                         c0.blue + (c1.blue - c0.blue) * t, c0.alpha + (c1.alpha - c0.alpha) * t};
        };
        double a0 = std::atan2(e.y - s.y, e.x - s.x), reach = std::hypot(b.width(), b.height()) * 2;
        constexpr int patches = 64;
        pattern = cairo_pattern_create_mesh();
        for (int i = 0; i < patches; ++i) {
            double f0 = double(i) / patches, f1 = double(i + 1) / patches;
            double w0 = a0 + 2 * std::numbers::pi * f0, w1 = a0 + 2 * std::numbers::pi * f1;
            Color c0 = colorAt(f0), c1 = colorAt(f1);
            cairo_mesh_pattern_begin_patch(pattern);
            cairo_mesh_pattern_move_to(pattern, s.x, s.y);
            cairo_mesh_pattern_line_to(pattern, s.x + reach * std::cos(w0), s.y + reach * std::sin(w0));
            cairo_mesh_pattern_line_to(pattern, s.x + reach * std::cos(w1), s.y + reach * std::sin(w1));
            cairo_mesh_pattern_line_to(pattern, s.x, s.y);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 0, c0.red, c0.green, c0.blue, c0.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 1, c0.red, c0.green, c0.blue, c0.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 2, c1.red, c1.green, c1.blue, c1.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 3, c1.red, c1.green, c1.blue, c1.alpha);
            cairo_mesh_pattern_end_patch(pattern);
        }
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
        return;
    }
    if (g.type == GradientType::radial) {
        // An ellipse around the start point reaching the end point on each axis.
        double rx = std::max(1e-6, std::abs(e.x - s.x)), ry = std::max(1e-6, std::abs(e.y - s.y));
        if (std::abs(e.x - s.x) < 1e-9) rx = ry;
        if (std::abs(e.y - s.y) < 1e-9) ry = rx;
        pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t m;
        cairo_matrix_init(&m, 1 / rx, 0, 0, 1 / ry, -s.x / rx, -s.y / ry);
        cairo_pattern_set_matrix(pattern, &m);
    } else {
        pattern = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Color& c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, location(i), c.red, c.green, c.blue, c.alpha);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void TextLayer::draw(DrawingContext& context, const Rect& b) const {
    const TextLayer& t = *this;
    TextBox box;
    box.rect = b;
    box.alignment = t.alignment == TextAlignment::natural ? TextAlignment::left : t.alignment;
    box.numberOfLines = t.wrapped ? 0 : 1;
    box.lineBreakMode = t.wrapped ? LineBreakMode::byWordWrapping : LineBreakMode::byClipping;
    box.centredVertically = false;
    drawText(context, t.string, t.font, t.foregroundColor.value_or(Color::white()), box);
}

}  // namespace ui
