/*
 * Does the arithmetic behind a crop gesture: turning touches into a rotation or a grabbed edge,
 * fitting a shape into bounds, and taking centres and differences. The functions share no state
 * and depend only on their arguments. The centre and difference helpers check their numbers and
 * end the program through one fault function, so a non-finite value does not travel on into later
 * geometry. The text helpers all build on one number formatter.
 */
#include "crop/crop_geometry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "crop/crop_angle.h"

namespace quorin {

namespace {

// Direction of p seen from the centre, from +x towards +y, in [0, 2π);
// single precision throughout, so that a point on an axis gets an exact
// direction.
float direction(ui::Point p, ui::Point centre) {
    constexpr float pi = static_cast<float>(cropPi);
    const float dx = static_cast<float>(p.x - centre.x);
    const float dy = static_cast<float>(p.y - centre.y);
    // atan2 gets dx first and so measures from +y; subtracting from π/2 moves the zero to +x. With
    // y downwards, a point right of the centre gives 0, one below π/2, one to the left π. One
    // straight above gives π/2 − π = −π/2, which the next line lifts to 3π/2.
    float phi = pi / 2 - std::atan2(dx, dy);
    if (phi < 0) phi += 2 * pi;
    return phi;
}

bool finite(ui::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void cropGeometryFault(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

double RotationCalculator::rotationBetween(ui::Point newPoint, ui::Point oldPoint) const {
    // The difference is not wrapped: going from 350° to 10° across the +x axis gives −340°, the
    // same final direction as +20°.
    return static_cast<double>(direction(newPoint, midPoint)) - static_cast<double>(direction(oldPoint, midPoint));
}

CropViewOverlayEdge overlayEdgeAtPoint(ui::Point point, const ui::Rect& rect, double band) {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const ui::Rect topLeft(x, y, band, band);
    const ui::Rect topRight = topLeft.offsetBy(w - band, 0);
    const ui::Rect bottomLeft = topLeft.offsetBy(0, h - band);
    const ui::Rect bottomRight = bottomLeft.offsetBy(w - band, 0);
    const struct {
        ui::Rect region;
        CropViewOverlayEdge edge;
    } regions[] = {
        {topLeft, CropViewOverlayEdge::topLeft},
        {topRight, CropViewOverlayEdge::topRight},
        {bottomLeft, CropViewOverlayEdge::bottomLeft},
        {bottomRight, CropViewOverlayEdge::bottomRight},
        {{x, y, w, band}, CropViewOverlayEdge::top},
        {{x, y, band, h}, CropViewOverlayEdge::left},
        {{rect.maxX() - band, y, band, h}, CropViewOverlayEdge::right},
        {{x, rect.maxY() - band, w, band}, CropViewOverlayEdge::bottom},
    };
    // The regions overlap and the first match wins, so the table's order matters. With a 200 by
    // 100 box at the origin and a band of 62, (10, 10) lies in the top-left square and in the top
    // and left bands, and the corner is returned. At (10, 50) both left corner squares match, and
    // the upper one wins.
    for (const auto& r : regions) {
        if (r.region.contains(point)) return r.edge;
    }
    return CropViewOverlayEdge::none;
}

ui::Rect aspectFitRect(const ui::Rect& bounds, ui::Size shape) {
    const double bw = std::fabs(bounds.width()), bh = std::fabs(bounds.height());
    const double sw = std::fabs(shape.width), sh = std::fabs(shape.height);
    // Written as a negated test so that a NaN side, which fails every comparison, also ends here
    // and not in the divisions below.
    if (!(bw > 0 && bh > 0 && sw > 0 && sh > 0)) return {};
    double width, height;
    // A shape narrower than the bounds is limited by height, any other by width. Shape 4 by 3 in
    // 200 by 100: 1.33 < 2, so the height is 100 and the width 133.3, leaving 33.3 free on each
    // side.
    if (sw / sh < bw / bh) {
        height = bh;
        width = bh / sh * sw;
    } else {
        width = bw;
        height = bw / sw * sh;
    }
    return {bounds.midX() - width / 2, bounds.midY() - height / 2, width, height};
}

ui::Point finiteCenter(const ui::Rect& rect) {
    const ui::Point c{rect.midX(), rect.midY()};
    if (!finite(c)) cropGeometryFault("bad number!");
    return c;
}

ui::Point vectorBetween(ui::Point from, ui::Point to) {
    if (!finite(from) || !finite(to)) cropGeometryFault("Nan point!");
    const ui::Point v = to - from;
    // Finite inputs can still overflow: 1e308 minus −1e308 is infinite.
    if (!finite(v)) cropGeometryFault("bad number!");
    return v;
}

std::string cropNumberText(double value) {
    char text[32];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // double, whatever the locale. It adds no terminating zero, so the string is built up to the
    // returned end.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, end) : "nan";
}

namespace {
std::string pair(double a, double b) { return "(" + cropNumberText(a) + ", " + cropNumberText(b) + ")"; }
}  // namespace

std::string description(const CropInfo& i) {
    return "CropInfo(translation: " + pair(i.translation.x, i.translation.y) + ", rotation: " +
           cropNumberText(i.rotation) + ", scale: " + cropNumberText(i.scale) + ", cropSize: " +
           pair(i.cropSize.width, i.cropSize.height) + ", imageViewSize: " +
           pair(i.imageViewSize.width, i.imageViewSize.height) + ")";
}

// A 200 by 100 rectangle at the origin reads "((0, 0), (200, 100))".
std::string description(const ui::Rect& r) {
    return "(" + pair(r.minX(), r.minY()) + ", " + pair(r.width(), r.height()) + ")";
}

}  // namespace quorin
