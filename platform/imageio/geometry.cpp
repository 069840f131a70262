/*
 * Computes rectangle overlap, containment and bounds, and combines and inverts affine matrices,
 * all on plain values. Rectangles are standardized before being compared, and far edges are
 * exclusive, so two that merely touch do not intersect. Matrices act on row vectors, so concat(t1,
 * t2) applies t1 first and t2 second.
 */
#include "platform/imageio/geometry.h"

#include <algorithm>

namespace imageio {

Rect Rect::insetBy(double dx, double dy) const {
    Rect r = standardized();
    // An inset of more than half the size gives a negative size: 10 wide inset by 6 is -2 wide.
    return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

bool Rect::intersects(const Rect& other) const {
    Rect a = standardized(), b = other.standardized();
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Rect::intersection(const Rect& other) const {
    if (!intersects(other)) return {};
    Rect a = standardized(), b = other.standardized();
    double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::contains(Point p) const {
    Rect r = standardized();
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

AffineTransform AffineTransform::rotation(double radians) {
    double s = std::sin(radians), c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A zero determinant means there is no inverse; the matrix comes back unchanged instead of
    // being divided by zero.
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
    Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.x + r.width, r.y}), apply(Point{r.x, r.y + r.height}),
                  apply(Point{r.x + r.width, r.y + r.height})};
    // Grows a box round the four moved corners: a 2 by 1 rectangle at the origin turned by 90
    // degrees becomes x -1, y 0, width 1, height 2.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace imageio
