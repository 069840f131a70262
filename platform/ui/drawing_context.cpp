#include "platform/ui/drawing_context.h"

#include <algorithm>

#include "platform/ui/cairo_support.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/text_drawing.h"

namespace ui {

using namespace drawing;

namespace {

cairo_fill_rule_t toCairo(FillRule rule) {
    return rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Replaces the current path with the part between two fractions of its
// length (a progress ring's arc).
void trimPath(cairo_t* cr, double start, double end) {
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    struct Segment {
        Point a, b;
        bool startsSubpath;
    };
    std::vector<Segment> segments;
    Point current, subpathStart;
    bool fresh = true;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                current = subpathStart = {d[1].point.x, d[1].point.y};
                fresh = true;
                break;
            case CAIRO_PATH_LINE_TO: {
                Point next{d[1].point.x, d[1].point.y};
                segments.push_back({current, next, fresh});
                fresh = false;
                current = next;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                segments.push_back({current, subpathStart, fresh});
                fresh = true;
                current = subpathStart;
                break;
            default: break;
        }
    }
    cairo_path_destroy(flat);
    double total = 0;
    for (const auto& s : segments) total += distance(s.a, s.b);
    if (total <= 0) return;
    double from = start * total, to = end * total, at = 0;
    bool drawing = false;
    for (const auto& s : segments) {
        double len = distance(s.a, s.b);
        double s0 = at, s1 = at + len;
        at = s1;
        if (s1 <= from || s0 >= to || len <= 0) {
            drawing = drawing && !s.startsSubpath && s0 < to;
            continue;
        }
        double t0 = std::max(0.0, (from - s0) / len), t1 = std::min(1.0, (to - s0) / len);
        Point p0 = s.a + (s.b - s.a) * t0, p1 = s.a + (s.b - s.a) * t1;
        if (!drawing || s.startsSubpath || t0 > 0) cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        drawing = true;
    }
}

}  // namespace

void DrawingContext::saveState() { cairo_save(cr_); }

void DrawingContext::restoreState() { cairo_restore(cr_); }

void DrawingContext::concat(const AffineTransform& transform) {
    cairo_matrix_t m = drawing::toCairo(transform);
    cairo_transform(cr_, &m);
}

void DrawingContext::clip(const Path& path, FillRule rule) {
    cairo_new_path(cr_);
    appendPath(cr_, path);
    cairo_set_fill_rule(cr_, toCairo(rule == FillRule::evenOdd ? rule : path.fillRule));
    cairo_clip(cr_);
}

void DrawingContext::clipToRect(const Rect& rect) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr_);
}

void DrawingContext::fillRect(const Rect& rect, const Color& color) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    setColor(cr_, color);
    cairo_fill(cr_);
}

void DrawingContext::fillPath(const Path& path, const Color& color, FillRule rule) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    appendPath(cr_, path);
    // Either the caller's or the path's own even-odd rule makes holes.
    cairo_set_fill_rule(cr_, toCairo(rule == FillRule::evenOdd ? rule : path.fillRule));
    setColor(cr_, color);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void DrawingContext::strokePath(const Path& path, const Color& color, const StrokeStyle& style) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    appendPath(cr_, path);
    double start = std::clamp(style.strokeStart, 0.0, 1.0), end = std::clamp(style.strokeEnd, 0.0, 1.0);
    if (start > 0 || end < 1) trimPath(cr_, start, end);
    cairo_set_line_width(cr_, style.lineWidth);
    cairo_set_line_cap(cr_, style.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                            : style.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, style.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                             : style.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
    if (!style.dashPattern.empty()) cairo_set_dash(cr_, style.dashPattern.data(), int(style.dashPattern.size()), 0);
    setColor(cr_, color);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

bool DrawingContext::drawImage(const Image& image, const Rect& rect, double alpha, const std::optional<Color>& tint) {
    return drawing::drawImage(cr_, image, rect, alpha, tint);
}

void DrawingContext::drawText(const AttributedString& text, const Font& font, const Color& color, const TextBox& box) {
    drawing::drawText(cr_, text, font, color, box);
}

}  // namespace ui
