/*
 * Converts colours, transforms, paths and fill rules into Cairo's terms, and copies a finished
 * Cairo image surface back into an Image. The setters and appendPath change the state of the
 * context they are given and neither save nor restore it, so the caller brackets them where that
 * matters.
 */
#include "platform/imageio/cairo_drawing.h"

#include <algorithm>

namespace imageio::drawing {

void setColor(cairo_t* cr, const graphics::Color& c, double alphaFactor) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, std::clamp(c.alpha * alphaFactor, 0.0, 1.0));
}

cairo_matrix_t toCairo(const graphics::AffineTransform& t) {
    cairo_matrix_t m;
    // Cairo takes xx, yx, xy, yy, x0, y0 in that order, which pairs with a, b, c, d, tx, ty.
    // fromCairo relies on the same pairing, so the two must change together.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

graphics::AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

void appendPath(cairo_t* cr, const graphics::Path& path) {
    using Kind = graphics::PathElement::Kind;
    for (const graphics::PathElement& e : path.elements()) {
        switch (e.kind) {
            case Kind::moveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
            case Kind::lineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
            case Kind::quadCurveTo: {
                // Raised to a cubic: controls two thirds of the way to the quadratic's control.
                double x0 = 0, y0 = 0;
                // The quadratic's start is the current point, or the origin when there is none.
                // From (0,0) with control (3,3) and end (6,0), the cubic's controls are (2,2) and
                // (4,2).
                if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
                graphics::Point c = e.points[0], p = e.points[1];
                cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                               p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
                break;
            }
            case Kind::curveTo:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Kind::close: cairo_close_path(cr); break;
        }
    }
}

void setFillRule(cairo_t* cr, graphics::FillRule rule) {
    cairo_set_fill_rule(cr, rule == graphics::FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

std::optional<Image> imageFromSurface(cairo_surface_t* surface, double scale) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return std::nullopt;
    // The stride is passed along because rows can be wider than four bytes times the width.
    return Image::fromPixels(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                             PixelLayout::bgraPremultiplied, data,
                             static_cast<std::size_t>(cairo_image_surface_get_stride(surface)), scale);
}

}  // namespace imageio::drawing
