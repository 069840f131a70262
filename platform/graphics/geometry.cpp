/*
 * Computes the rectangle and transform operations, returning new values and leaving the operands
 * alone. Area tests and combinations go through the min and max edges, so a negative size behaves
 * like its flipped equivalent. The transform methods rely on concatenating for the order of steps
 * and on isInvertible as the gate before dividing by the determinant.
 */
#include "platform/graphics/geometry.h"

#include <algorithm>
#include <cmath>

namespace graphics {

double distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
// Needs no flip: x 10 with width -4 gives 8, which is also the middle of 6...10.
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midY() const { return origin.y + size.height / 2; }

Rect Rect::standardized() const {
    // Recomputing a width as (x + w) - x rounds it: a scrolled view's size would drift.
    if (size.width >= 0 && size.height >= 0) return *this;
    return {minX(), minY(), maxX() - minX(), maxY() - minY()};
}

bool Rect::contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

// Far edges count as inside here, unlike for a point, so a rectangle contains itself.
bool Rect::contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return intersection(r).has_value(); }

std::optional<Rect> Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
    double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
    // Touching is not overlapping: 0...10 and 10...20 give x0 = x1 = 10, hence none.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& r) const {
    double x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
    double y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& i) const {
    Rect s = standardized();
    return {s.origin.x + i.left, s.origin.y + i.top, s.size.width - i.horizontal(), s.size.height - i.vertical()};
}

Rect Rect::offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

// Rounds the edges, not the size: x 1.2 with width 2.5 spans 1.2...3.7 and becomes 1...4, width 3.
Rect Rect::integral() const {
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

Rect Rect::applying(const AffineTransform& t) const {
    Point corners[4] = {t.apply({minX(), minY()}), t.apply({maxX(), minY()}), t.apply({minX(), maxY()}),
                        t.apply({maxX(), maxY()})};
    // Start from a real corner; starting from zero would pull the origin into the box.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
double snapToUnit(double v) {
    for (double r : {-1.0, 0.0, 1.0})
        if (std::fabs(v - r) < 1e-9) return r;
    return v;
}
}  // namespace

AffineTransform AffineTransform::rotation(double radians) {
    double s = snapToUnit(std::sin(radians)), c = snapToUnit(std::cos(radians));
    return {c, s, -s, c, 0, 0};
}

// Order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, while moving first gives
// 22.
AffineTransform AffineTransform::concatenating(const AffineTransform& t) const {
    return {a * t.a + b * t.c,           a * t.b + b * t.d,           c * t.a + d * t.c,
            c * t.b + d * t.d,           tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::translatedBy(double x, double y) const {
    return translation(x, y).concatenating(*this);
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }

AffineTransform AffineTransform::rotatedBy(double radians) const { return rotation(radians).concatenating(*this); }

bool AffineTransform::isInvertible() const {
    double det = determinant();
    // The cutoff is absolute, so a uniform scale of 1e-7 (determinant 1e-14) counts as singular;
    // NaN and infinity fail isfinite.
    return std::isfinite(det) && std::abs(det) > 1e-12;
}

std::optional<AffineTransform> AffineTransform::invert() const {
    if (!isInvertible()) return std::nullopt;
    double det = determinant();
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset goes through the inverse linear part and is negated: scale 2 with tx 10 inverts
    // to scale 0.5 with tx -5, taking 12 back to 1.
    return AffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

double AffineTransform::rotationAngle() const { return std::atan2(b, a); }

double AffineTransform::rotationDegrees() const {
    double degrees = rotationAngle() * 180.0 / M_PI;
    // atan2 gives -180 when b is a negative zero and a is negative, as after inverting a half
    // turn; that is folded to 180.
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}

}  // namespace graphics
