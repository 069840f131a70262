// Plane geometry in double precision: points, sizes, rectangles and affine
// transforms, as drawing code and image helpers use them.
#pragma once

#include <cmath>

namespace imageio {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rect() = default;
    Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    Rect(Point origin, Size size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return std::fmin(x, x + width); }
    double maxX() const { return std::fmax(x, x + width); }
    double minY() const { return std::fmin(y, y + height); }
    double maxY() const { return std::fmax(y, y + height); }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return width == 0 || height == 0; }
    // The same rectangle with a positive width and height.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    Rect insetBy(double dx, double dy) const;
    bool intersects(const Rect& other) const;
    Rect intersection(const Rect& other) const;  // empty (0, 0, 0, 0) when apart
    bool contains(Point p) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in a y-up space (clockwise on screen, where y grows down).
    static AffineTransform rotation(double radians);

    // `first` applied before `then`.
    static AffineTransform concat(const AffineTransform& first, const AffineTransform& then);
    // Returns this transform with `t` applied to points before it (as a
    // drawing context's translate/scale/rotate calls do).
    AffineTransform translated(double x, double y) const { return concat(translation(x, y), *this); }
    AffineTransform scaled(double sx, double sy) const { return concat(scaling(sx, sy), *this); }
    AffineTransform rotated(double radians) const { return concat(rotation(radians), *this); }
    AffineTransform inverted() const;  // the transform itself when it is not invertible
    bool isIdentity() const { return *this == AffineTransform{}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace imageio
