// Cairo helpers shared by the drawing sources of this folder (not for
// inclusion elsewhere: it brings Cairo's header along): the drawing
// context's Cairo side (handles, colours, paths, transforms), offscreen
// pictures, and the blur that shadows and blurred backgrounds use.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/imageio/cairo_drawing.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/path.h"

namespace ui::drawing {

using imageio::drawing::appendPath;
using imageio::drawing::ContextPtr;
using imageio::drawing::fromCairo;
using imageio::drawing::setColor;
using imageio::drawing::setFillRule;
using imageio::drawing::SurfacePtr;
using imageio::drawing::toCairo;

// Device pixels per point at the current transform (its mean linear scale).
double deviceScale(cairo_t* cr);

// A picture the size of a device-space rectangle of `cr`'s target, whose
// context draws with `cr`'s current transform: what is drawn into it lands
// where it would have landed on the target. `composite` paints it back.
class Offscreen {
public:
    // Covers the target's clip extents, limited to `area` (a rectangle in
    // `cr`'s current user space) when given; `margin` device pixels around
    // both leave room for a shadow's blur and offset, and for what is drawn
    // outside the clip but shows through a shadow.
    explicit Offscreen(cairo_t* parent, const std::optional<Rect>& area = std::nullopt, double margin = 0,
                       cairo_format_t format = CAIRO_FORMAT_ARGB32);
    cairo_t* context() const { return context_.get(); }
    cairo_surface_t* surface() const { return surface_.get(); }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int originX() const { return x0_; }
    int originY() const { return y0_; }
    // Paints this picture onto `parent` (its clip applies), with `alpha`,
    // through an optional mask picture of the same region.
    void composite(cairo_t* parent, double alpha, const Offscreen* mask = nullptr) const;

    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

private:
    std::vector<unsigned char> memory_;  // from a pool: frames drawn one after another reuse it
    SurfacePtr surface_;
    ContextPtr context_;
    int x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
};

// Gaussian-like blur (three box passes) of an ARGB32 or A8 image surface,
// sigma in pixels; every channel alike, so premultiplied colours stay valid.
void blurSurface(cairo_surface_t* surface, double sigma);

// Paints the rectangle `region` of `source` (in its pixels), blurred by
// `sigma` pixels, onto `cr` with the region's corner at the device point
// `at`, inside `cr`'s clip. Wide blurs are computed on a smaller copy and
// scaled back up, which looks the same and costs a fraction.
void paintBlurred(cairo_t* cr, cairo_surface_t* source, const Rect& region, Point at, double sigma);

}  // namespace ui::drawing
