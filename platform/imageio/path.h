// Vector paths: lines and cubic curves in subpaths, with builders for
// rectangles, ovals, rounded rectangles and arcs.
#pragma once

#include <vector>

#include "platform/imageio/geometry.h"

namespace imageio {

class Path {
public:
    enum class Verb { move, line, cubic, close };
    struct Element {
        Verb verb;
        Point points[3];  // line/move use points[0]; cubic uses all three
    };

    static Path rect(const Rect& r);
    // The oval inscribed in `r`.
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, double cornerRadius);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // An arc of the circle around `center`, from `startAngle` to `endAngle`
    // (radians, counter-clockwise in a y-up space unless `clockwise`); a line
    // joins it to the current point.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closeSubpath();
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addRoundedRect(const Rect& r, double cornerRadius);
    void addPath(const Path& other, const AffineTransform& transform = {});

    bool empty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // The smallest rectangle holding every point, control points included.
    Rect boundingBox() const;
    Point currentPoint() const { return current_; }

private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace imageio
