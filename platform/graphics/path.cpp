/*
 * Builds outlines as a list of move, line, curve and close elements, with the ready-made shapes
 * written as sequences of the same chainable calls. Each drawing call appends to elements_ and
 * moves current_, while subpathStart_ remembers where close returns to. Angles grow clockwise on
 * screen, as y points down, and arcs are split into cubic curves of about a quarter turn at most.
 */
#include "platform/graphics/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace graphics {

namespace {
// Control-point distance of a cubic quarter circle.
constexpr double kappa = 0.5522847498307936;
}  // namespace

Path Path::rect(const Rect& r) {
    Rect s = r.standardized();
    Path p;
    p.moveTo({s.minX(), s.minY()}).lineTo({s.maxX(), s.minY()}).lineTo({s.maxX(), s.maxY()}).lineTo({s.minX(), s.maxY()});
    return p.close();
}

Path Path::oval(const Rect& r) {
    Rect s = r.standardized();
    double rx = s.width() / 2, ry = s.height() / 2, cx = s.midX(), cy = s.midY();
    Path p;
    // Runs from the rightmost point through bottom, left and top. Each control point lies kappa of
    // a radius along the tangent, so the quarters join smoothly.
    p.moveTo({cx + rx, cy});
    p.curveTo({cx, cy + ry}, {cx + rx, cy + ry * kappa}, {cx + rx * kappa, cy + ry});
    p.curveTo({cx - rx, cy}, {cx - rx * kappa, cy + ry}, {cx - rx, cy + ry * kappa});
    p.curveTo({cx, cy - ry}, {cx - rx, cy - ry * kappa}, {cx - rx * kappa, cy - ry});
    p.curveTo({cx + rx, cy}, {cx + rx * kappa, cy - ry}, {cx + rx, cy - ry * kappa});
    return p.close();
}

Path Path::roundedRect(const Rect& r, double cornerRadius) {
    Rect s = r.standardized();
    // At most half the shorter side: radius 30 on a 100 x 20 rectangle becomes 10, so neighbouring
    // corners meet without overlapping.
    double rad = std::clamp(cornerRadius, 0.0, std::min(s.width(), s.height()) / 2);
    if (rad <= 0) return rect(s);
    constexpr double pi = std::numbers::pi;
    Path p;
    p.moveTo({s.minX() + rad, s.minY()});
    p.lineTo({s.maxX() - rad, s.minY()});
    p.addArc({s.maxX() - rad, s.minY() + rad}, rad, -pi / 2, 0, true);
    p.lineTo({s.maxX(), s.maxY() - rad});
    p.addArc({s.maxX() - rad, s.maxY() - rad}, rad, 0, pi / 2, true);
    p.lineTo({s.minX() + rad, s.maxY()});
    p.addArc({s.minX() + rad, s.maxY() - rad}, rad, pi / 2, pi, true);
    p.lineTo({s.minX(), s.minY() + rad});
    p.addArc({s.minX() + rad, s.minY() + rad}, rad, pi, 3 * pi / 2, true);
    return p.close();
}

Path& Path::moveTo(Point p) {
    elements_.push_back({PathElement::Kind::moveTo, {p, {}, {}}});
    current_ = subpathStart_ = p;
    return *this;
}

Path& Path::lineTo(Point p) {
    elements_.push_back({PathElement::Kind::lineTo, {p, {}, {}}});
    current_ = p;
    return *this;
}

Path& Path::quadCurveTo(Point end, Point control) {
    elements_.push_back({PathElement::Kind::quadCurveTo, {control, end, {}}});
    current_ = end;
    return *this;
}

Path& Path::curveTo(Point end, Point control1, Point control2) {
    elements_.push_back({PathElement::Kind::curveTo, {control1, control2, end}});
    current_ = end;
    return *this;
}

Path& Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // Whole turns are added or taken until the sweep has the wanted direction: clockwise from
    // 3pi/2 to 0 starts as -3pi/2 and becomes pi/2. Equal angles keep a sweep of 0, not a full
    // circle.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep < 0) sweep += twoPi;
    } else {
        while (sweep > 0) sweep -= twoPi;
    }
    Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (elements_.empty()) moveTo(start);
    else lineTo(start);
    // The small allowance keeps a quarter turn that rounds slightly high from being split in two.
    int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // A quarter turn gives 4/3 tan(pi/8) = 0.5523, the same as kappa. An anticlockwise step makes
    // k negative, which points the controls the other way along the tangents.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double a0 = angle, a1 = angle + step;
        Point p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
        Point p1{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
        Point c0{p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0)};
        Point c1{p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1)};
        curveTo(p1, c0, c1);
        angle = a1;
    }
    return *this;
}

Path& Path::close() {
    elements_.push_back({PathElement::Kind::close, {}});
    current_ = subpathStart_;
    return *this;
}

Path& Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    current_ = other.current_;
    subpathStart_ = other.subpathStart_;
    return *this;
}

// Box of the end and control points, which can exceed the curve: a quadratic from (0, 0) to (10,
// 0) with control (5, 10) peaks at y = 5 but reports 10. An empty path gives a zero rectangle.
Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_) {
        // Only this many slots hold real points; counting the unused zeros would drag the box to
        // the origin.
        int n = e.kind == PathElement::Kind::close ? 0
              : e.kind == PathElement::Kind::quadCurveTo ? 2
              : e.kind == PathElement::Kind::curveTo     ? 3
                                                         : 1;
        for (int i = 0; i < n; ++i) {
            Point p = e.points[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::applying(const AffineTransform& t) const {
    Path out = *this;
    for (auto& e : out.elements_) {
        // Mapping the control points maps the curve exactly. Unused slots change too, so readers
        // must go by the kind.
        for (auto& p : e.points) p = t.apply(p);
    }
    out.current_ = t.apply(current_);
    out.subpathStart_ = t.apply(subpathStart_);
    return out;
}

}  // namespace graphics
