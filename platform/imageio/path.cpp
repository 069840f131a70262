/*
 * Builds vector paths as a flat list of move, line, cubic and close elements. The shape builders
 * break rectangles, ovals, rounded rectangles and arcs down into moveTo, lineTo, curveTo and
 * closeSubpath, and those four keep elements_, current_ and subpathStart_ in step. Round shapes
 * and quadratic curves are stored as cubics, so a reader of elements() has just four verbs to
 * handle.
 */
#include "platform/imageio/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace imageio {

namespace {
// Control-point distance that makes a cubic approximate a quarter circle.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double cornerRadius) {
    Path p;
    p.addRoundedRect(r, cornerRadius);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({Verb::move, {p, {}, {}}});
    current_ = subpathStart_ = p;
}

void Path::lineTo(Point p) {
    // A path has to open with a move, so a first line only sets the starting point.
    if (elements_.empty()) return moveTo(p);
    elements_.push_back({Verb::line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({Verb::cubic, {c1, c2, end}});
    current_ = end;
}

// Raises the quadratic to an equal cubic, whose control points lie two thirds of the way from each
// end to c. From (0, 0) with c (3, 3) and end (6, 0) they are (2, 2) and (4, 2).
void Path::quadCurveTo(Point c, Point end) {
    Point p0 = current_;
    curveTo({p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)},
            {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
}

void Path::addArc(Point center, double radius, double start, double end, bool clockwise) {
    auto at = [&](double angle) { return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)}; };
    double sweep = end - start;
    // Turns are added until the sweep has the sign of the asked direction: 0 to pi/2 clockwise
    // becomes -3 pi/2. A sweep that already has that sign is kept, even beyond a full turn.
    if (clockwise) {
        while (sweep > 0) sweep -= 2 * std::numbers::pi;
    } else {
        while (sweep < 0) sweep += 2 * std::numbers::pi;
    }
    if (elements_.empty())
        moveTo(at(start));
    else
        lineTo(at(start));
    // One cubic per quarter turn or part of one. The 1e-9 stops rounding from adding another, so a
    // sweep of pi gives 2, and equal angles still give 1.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // Tangent length as a share of the radius; a quarter turn gives 4/3 * tan(pi/8) = 0.5523, the
    // value of kKappa. A clockwise step makes it negative, which turns the tangents round too.
    double k = 4.0 / 3 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        double a0 = start + i * step, a1 = a0 + step;
        Point p0 = at(a0), p1 = at(a1);
        curveTo({p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0)},
                {p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1)}, p1);
    }
}

void Path::closeSubpath() {
    if (elements_.empty()) return;
    elements_.push_back({Verb::close, {}});
    // A line added next starts from here without a new move.
    current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
    moveTo({r.x, r.y});
    lineTo({r.x + r.width, r.y});
    lineTo({r.x + r.width, r.y + r.height});
    lineTo({r.x, r.y + r.height});
    closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
    Rect r = rect.standardized();
    double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
    double kx = kKappa * rx, ky = kKappa * ry;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, double radius) {
    Rect r = rect.standardized();
    // The radius stops at half the shorter side: 100 x 40 with radius 30 uses 20.
    double rr = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    if (rr <= 0) return addRect(r);
    double k = kKappa * rr, x0 = r.x, y0 = r.y, x1 = r.maxX(), y1 = r.maxY();
    moveTo({x0 + rr, y0});
    lineTo({x1 - rr, y0});
    curveTo({x1 - rr + k, y0}, {x1, y0 + rr - k}, {x1, y0 + rr});
    lineTo({x1, y1 - rr});
    curveTo({x1, y1 - rr + k}, {x1 - rr + k, y1}, {x1 - rr, y1});
    lineTo({x0 + rr, y1});
    curveTo({x0 + rr - k, y1}, {x0, y1 - rr + k}, {x0, y1 - rr});
    lineTo({x0, y0 + rr});
    curveTo({x0, y0 + rr - k}, {x0 + rr - k, y0}, {x0 + rr, y0});
    closeSubpath();
}

// Replays the elements through the builders, so the current point and subpath start end up in
// transformed coordinates.
void Path::addPath(const Path& other, const AffineTransform& t) {
    for (const auto& e : other.elements_) {
        switch (e.verb) {
        case Verb::move: moveTo(t.apply(e.points[0])); break;
        case Verb::line: lineTo(t.apply(e.points[0])); break;
        case Verb::cubic: curveTo(t.apply(e.points[0]), t.apply(e.points[1]), t.apply(e.points[2])); break;
        case Verb::close: closeSubpath(); break;
        }
    }
}

Rect Path::boundingBox() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_) {
        int n = e.verb == Verb::cubic ? 3 : e.verb == Verb::close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point& p = e.points[i];
            // The first point seeds the box; starting from zeros would pull the origin into it. A
            // path without points gives an empty rectangle at 0, 0.
            if (!any) {
                x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            } else {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace imageio
