// The Cairo side of the drawing context, for the platform's own drawing
// sources (the context itself and the view renderer); not for inclusion
// elsewhere: it brings Cairo's header along. Owning handles, colours, paths
// and transforms in Cairo's terms, and a drawing context over a Cairo
// context that someone else owns.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"
#include "platform/imageio/image.h"

namespace imageio {

class GraphicsContext;

namespace drawing {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// The colour as Cairo's source, its alpha times `alphaFactor`.
void setColor(cairo_t* cr, const graphics::Color& color, double alphaFactor = 1);
cairo_matrix_t toCairo(const graphics::AffineTransform& t);
graphics::AffineTransform fromCairo(const cairo_matrix_t& m);
// Appends the path's elements to `cr`'s current path (quadratic curves
// raised to cubics).
void appendPath(cairo_t* cr, const graphics::Path& path);
void setFillRule(cairo_t* cr, graphics::FillRule rule);

// An image of a surface's pixels; none for a surface that is not a readable
// ARGB32 image.
std::optional<Image> imageFromSurface(cairo_surface_t* surface, double scale = 1);

// A drawing context (y down, one unit a device pixel times `scale`) over a
// Cairo context that stays the caller's: what it draws lands on `cr`'s
// target under `cr`'s transform and clip. Its state calls nest inside the
// caller's; it must go before `cr` does. Images are drawn as in an image
// context; makeImage and takeImage give none.
std::unique_ptr<GraphicsContext> contextOver(cairo_t* cr, double scale = 1);
// The Cairo context a drawing context draws with, for the platform's own
// drawing code (text, vector images) that goes beyond the context's calls.
cairo_t* cairoOf(GraphicsContext& context);

}  // namespace drawing
}  // namespace imageio
