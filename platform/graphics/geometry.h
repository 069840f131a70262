// Plane geometry of the whole program: points, sizes, rectangles, edge
// insets and 2D affine transforms, in double precision. The view tree
// measures in points with y growing downwards; image and movie code uses the
// same types in pixels. Each area names them in its own namespace
// (`ui::Rect`, `imageio::Rect`, `media::AffineTransform`); there is one type.
//
// Small value types with the usual operations. A transform maps a point
// (x, y) to (a x + c y + tx, b x + d y + ty); `concatenating(t)` applies this
// transform first, then t.
#pragma once

#include <optional>

namespace graphics {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
    friend Point operator-(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
    friend Point operator*(Point p, double s) { return {p.x * s, p.y * s}; }
};

double distance(Point p, Point q);

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static EdgeInsets all(double inset) { return {inset, inset, inset, inset}; }
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct AffineTransform;

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Edges of the standardized rectangle (negative sizes flipped).
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    Point center() const { return {midX(), midY()}; }

    // The same area with a non-negative size.
    Rect standardized() const;
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Half-open on the far edges, as hit testing wants: (x, y) with
    // minX <= x < maxX and minY <= y < maxY.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // None when the rectangles do not overlap.
    std::optional<Rect> intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // Smallest rectangle with integral edges that holds this one.
    Rect integral() const;
    // Bounding box of the four transformed corners.
    Rect applying(const AffineTransform& t) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive angles turn clockwise on screen (y grows downwards). Sines
    // and cosines within rounding of -1, 0 and 1 are snapped, so a quarter
    // turn is exact (a movie's display matrix, a picture's pixel mapping).
    static AffineTransform rotation(double radians);

    // This transform, then `t`.
    AffineTransform concatenating(const AffineTransform& t) const;
    // The transform that first translates / scales / rotates, then applies this one.
    AffineTransform translatedBy(double tx, double ty) const;
    AffineTransform scaledBy(double sx, double sy) const;
    AffineTransform rotatedBy(double radians) const;

    double determinant() const { return a * d - b * c; }
    bool isInvertible() const;
    bool isIdentity() const { return *this == identity(); }
    // None for a singular transform (a zero scale).
    std::optional<AffineTransform> invert() const;
    // The inverse, or this transform unchanged when it has none, so that
    // coordinate conversion through a collapsed view stays finite.
    AffineTransform inverted() const { return invert().value_or(*this); }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A vector: the linear part only.
    Point applyToVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // A size through the linear part, signs kept (callers wanting a
    // bounding size take the absolute values).
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Angle of the transformed x axis, in radians, and in degrees in
    // (-180, 180] (90 turns a picture clockwise).
    double rotationAngle() const;
    double rotationDegrees() const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace graphics
