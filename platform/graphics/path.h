// Vector paths for shape layers, masks, shadows and drawing in code: a list
// of drawing elements a drawing context replays, with its fill rule.
#pragma once

#include <vector>

#include "platform/graphics/geometry.h"

namespace graphics {

enum class FillRule { nonZero, evenOdd };
// How a stroke's open ends and its corners are drawn.
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct PathElement {
    enum class Kind { moveTo, lineTo, quadCurveTo, curveTo, close };
    Kind kind = Kind::moveTo;
    Point points[3];  // end point last: moveTo/lineTo use [0]; quad [0] control, [1] end; curve [0],[1] controls, [2] end
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

class Path {
public:
    Path() = default;
    static Path rect(const Rect& r);
    static Path oval(const Rect& r);
    static Path roundedRect(const Rect& r, double cornerRadius);

    Path& moveTo(Point p);
    Path& lineTo(Point p);
    Path& quadCurveTo(Point end, Point control);
    Path& curveTo(Point end, Point control1, Point control2);
    // A circular arc around `center`, angles in radians, clockwise on screen
    // when `clockwise` is true.
    Path& addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    Path& close();
    Path& append(const Path& other);

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    // Bounding box of every point, control points included.
    Rect bounds() const;
    Path applying(const AffineTransform& t) const;

    FillRule fillRule = FillRule::nonZero;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<PathElement> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace graphics
