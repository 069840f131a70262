// Geometry shared by the crop component: the rotation between two touch
// points, which edge or corner of the crop box a touch grabs, aspect fits,
// checked centres and differences, the crop box's touch constants, and the
// record of a finished crop. Points of the crop view, y downwards.
#pragma once

#include <optional>
#include <string>

#include "platform/imageio/image.h"
#include "platform/ui/geometry.h"

namespace quorin {

// Turns two touch points around `midPoint` into a rotation. The radii and
// the stored points are kept for the dial; the computation reads neither.
struct RotationCalculator {
    ui::Point midPoint;
    std::optional<double> innerRadius;
    std::optional<double> outerRadius;
    std::optional<ui::Point> currentPoint;
    std::optional<ui::Point> previousPoint;

    // Radians carrying oldPoint to newPoint about midPoint, clockwise on
    // screen positive, in (-2π, 2π); directions in single precision.
    double rotationBetween(ui::Point newPoint, ui::Point oldPoint) const;
};

enum class CropViewOverlayEdge { none, topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// Side of the corner squares and width of the edge bands (half of it widens
// the crop box for touches), and the smallest side of a dragged crop box.
inline constexpr double cropBoxTouchBand = 62;
inline constexpr double cropBoxMinimumSide = 42;

// The corner square or edge band of `rect` (each `band` wide) holding the
// point; corners first, then top, left, right, bottom. Far edges excluded.
CropViewOverlayEdge overlayEdgeAtPoint(ui::Point point, const ui::Rect& rect, double band);

// The largest rectangle shaped like `shape` inside `bounds`, centred; the
// zero rectangle when either has a side of 0 or less.
ui::Rect aspectFitRect(const ui::Rect& bounds, ui::Size shape);

// The centre of `rect`; a non-finite centre stops the program with "bad number!".
ui::Point finiteCenter(const ui::Rect& rect);
// to − from; a non-finite input stops with "Nan point!", a non-finite result
// with "bad number!".
ui::Point vectorBetween(ui::Point from, ui::Point to);

// Stops the program with `message` (a programming error in crop geometry).
[[noreturn]] void cropGeometryFault(const char* message);

struct CropInfo {
    ui::Point translation;  // image container centre minus crop box centre
    double rotation = 0;    // radians, fine angle plus quarter turns
    double scale = 1;       // zoom
    ui::Size cropSize;
    ui::Size imageViewSize;  // unzoomed image container

    friend bool operator==(const CropInfo&, const CropInfo&) = default;
};

// Text forms of the diagnostic lines: a number in its shortest exact form,
// a CropInfo field by field, a rectangle as its origin and size.
std::string cropNumberText(double value);
std::string description(const CropInfo& info);
std::string description(const ui::Rect& rect);

struct CropResult {
    std::optional<imageio::Image> image;
    CropInfo cropInfo;
};

}  // namespace quorin
