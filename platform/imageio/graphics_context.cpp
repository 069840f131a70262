/*
 * Draws paths, gradients and images through cairo into a bitmap, a caller's pixel buffer or a
 * borrowed cairo context. Transform, colours, alpha and image smoothing live in a stack kept here,
 * while line settings, operator and clip live in cairo's own saved state, so the two stacks must
 * be pushed and popped together. Drawing calls build a path, set a source and paint under the user
 * transform followed by the base one. Pixels leave through makeImage, takeImage or, for a pixel
 * buffer, flush, which the destructor also calls.
 */
#include "platform/imageio/graphics_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/imageio/cairo_drawing.h"
#include "platform/pix/pixel_buffer.h"

namespace imageio {

using drawing::appendPath;
using drawing::setFillRule;

namespace {

// Replaces the current path with the part between two fractions of its
// length (a progress ring's arc).
void trimPath(cairo_t* cr, double start, double end) {
    // Curves are flattened to lines first so that lengths can be summed. The path is copied out
    // before it is cleared, since the trimmed one is rebuilt in the same context. With a closed 10
    // by 10 square and fractions 0.25 to 0.5, the total is 40 and what remains is the second side,
    // from 10 to 20.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    struct Segment {
        Point a, b;
        // Marks a segment that does not continue the one before it, so the rebuilt path lifts the
        // pen there instead of joining two subpaths.
        bool startsSubpath;
    };
    std::vector<Segment> segments;
    Point current, subpathStart;
    bool fresh = true;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                current = subpathStart = {d[1].point.x, d[1].point.y};
                fresh = true;
                break;
            case CAIRO_PATH_LINE_TO: {
                Point next{d[1].point.x, d[1].point.y};
                segments.push_back({current, next, fresh});
                fresh = false;
                current = next;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                // Closing adds a real segment back to the start, so the closing side counts
                // towards the length and can be trimmed like the others.
                segments.push_back({current, subpathStart, fresh});
                fresh = true;
                current = subpathStart;
                break;
            default: break;
        }
    }
    cairo_path_destroy(flat);
    double total = 0;
    for (const auto& s : segments) total += distance(s.a, s.b);
    // The path was already cleared, so one without length ends up empty and strokes nothing.
    if (total <= 0) return;
    double from = start * total, to = end * total, at = 0;
    bool drawing = false;
    for (const auto& s : segments) {
        double len = distance(s.a, s.b);
        double s0 = at, s1 = at + len;
        at = s1;
        if (s1 <= from || s0 >= to || len <= 0) {
            // A zero-length segment in the middle of the range keeps the line going, while a new
            // subpath or the end of the range breaks it.
            drawing = drawing && !s.startsSubpath && s0 < to;
            continue;
        }
        // Fractions along this segment where the wanted range enters and leaves: for a segment
        // from 10 to 20 and a range from 15 to 40, t0 is 0.5 and t1 is 1.
        double t0 = std::max(0.0, (from - s0) / len), t1 = std::min(1.0, (to - s0) / len);
        Point p0 = s.a + (s.b - s.a) * t0, p1 = s.a + (s.b - s.a) * t1;
        // Consecutive pieces of one subpath are joined without a new move, so that the stroke gets
        // line joins between them and not caps.
        if (!drawing || s.startsSubpath || t0 > 0) cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        drawing = true;
    }
}

}  // namespace

// Owns the cairo objects and whatever memory they draw into. It can be destroyed half built, which
// is how the failure paths of finish clean up.
struct GraphicsContext::State {
    // The settings cairo does not keep in this form; one entry per saved state, copied from the
    // one below on save.
    struct Drawing {
        AffineTransform user;
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
        bool smooth = true;
    };

    std::shared_ptr<Bitmap> bitmap;        // memory drawn into (own bitmap or scratch)
    // Not owned: the buffer has to outlive the context, because flush writes to it, even from the
    // destructor.
    pix::PixelBuffer* buffer = nullptr;    // target of makeOverPixelBuffer
    bool bufferIsDirect = false;           // BGRA buffers are drawn into in place
    cairo_surface_t* surface = nullptr;    // none over a borrowed Cairo context
    cairo_t* cr = nullptr;                 // a reference of our own either way
    bool borrowed = false;                 // contextOver: cr's state is handed back as found
    bool yUp = true;
    double scale = 1;
    // In pixels; both stay 0 over a borrowed context whose target is not an image surface.
    int width = 0, height = 0;
    // Maps user space to device pixels, including the flip for y-up contexts. It is kept apart
    // from the user transform so that userTransform reports just the caller's own changes.
    AffineTransform base;
    // Starts with one entry and keeps at least that one, so top() has something to return.
    std::vector<Drawing> stack{Drawing{}};

    Drawing& top() { return stack.back(); }

    static std::unique_ptr<GraphicsContext> adopt(std::unique_ptr<State> s) {
        return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(s)));
    }

    ~State() {
        if (cr && borrowed) {
            // One restore per stack entry: the first entry pairs with the save in contextOver and
            // the others with saveState calls that were not undone. Two unmatched saves leave
            // three entries and so three restores.
            for (std::size_t i = 0; i < stack.size(); ++i) cairo_restore(cr);
        }
        if (cr) cairo_destroy(cr);
        // The surface points into the bitmap without owning it. Members are destroyed after this
        // body has run, so the surface goes before its memory does.
        if (surface) cairo_surface_destroy(surface);
    }

    void applyMatrix() {
        // User transform first, base second. The matrix is replaced as a whole, so cairo's copy
        // follows from these two values and does not build up over calls.
        AffineTransform m = top().user.concatenating(base);
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_set_matrix(cr, &cm);
    }

    void setSource(const Color& c) { drawing::setColor(cr, c, top().alpha); }

    void addPath(const Path& path) {
        // cairo_save does not cover the current path, so leftovers are dropped here before a new
        // one is added.
        cairo_new_path(cr);
        appendPath(cr, path);
    }

    static std::unique_ptr<State> over(std::shared_ptr<Bitmap> bitmap, bool yUp, double scale) {
        auto s = std::make_unique<State>();
        s->width = bitmap->width();
        s->height = bitmap->height();
        s->surface = cairo_image_surface_create_for_data(bitmap->data(), CAIRO_FORMAT_ARGB32, s->width, s->height,
                                                         static_cast<int>(bitmap->bytesPerRow()));
        // Moved in after its data pointer and sizes have been read; from here on the state keeps
        // the pixels alive for the surface.
        s->bitmap = std::move(bitmap);
        return finish(std::move(s), yUp, scale);
    }

    static std::unique_ptr<State> finish(std::unique_ptr<State> s, bool yUp, double scale) {
        // Expects surface, width and height to be set. On failure the state is released on return,
        // along with its surface and context.
        if (cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
        s->cr = cairo_create(s->surface);
        if (cairo_status(s->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
        // cairo's own default width is 2.
        cairo_set_line_width(s->cr, 1);
        s->yUp = yUp;
        s->scale = scale;
        // In a y-up context user y 0 is the bottom edge: at height 100 and scale 1, y 10 lands on
        // device y 90. Otherwise y 0 is the top edge.
        s->base = yUp ? AffineTransform{scale, 0, 0, -scale, 0, static_cast<double>(s->height)}
                      : AffineTransform::scale(scale, scale);
        s->applyMatrix();
        return s;
    }
};

GraphicsContext::GraphicsContext(std::unique_ptr<State> state) : s_(std::move(state)) {}

std::unique_ptr<GraphicsContext> drawing::contextOver(cairo_t* cr, double scale) {
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !(scale > 0)) return nullptr;
    auto s = std::make_unique<GraphicsContext::State>();
    s->cr = cairo_reference(cr);
    s->borrowed = true;
    // This save matches the stack's first entry and is undone by the state's destructor; it has to
    // come before any change to the borrowed context.
    cairo_save(cr);
    s->yUp = false;
    s->scale = scale;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        s->width = cairo_image_surface_get_width(target);
        s->height = cairo_image_surface_get_height(target);
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The matrix found becomes the base, so drawing starts in the caller's coordinates. The scale
    // is recorded for size queries but not multiplied in.
    s->base = drawing::fromCairo(m);
    return GraphicsContext::State::adopt(std::move(s));
}

cairo_t* drawing::cairoOf(GraphicsContext& context) { return context.cairo(); }

cairo_t* GraphicsContext::cairo() const { return s_->cr; }

GraphicsContext::~GraphicsContext() {
    // Runs while the state still exists, so drawing held in a scratch bitmap reaches the pixel
    // buffer before the bitmap is freed.
    if (s_) flush();
}

std::unique_ptr<GraphicsContext> GraphicsContext::makeBitmap(int width, int height) {
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return nullptr;
    // Y-up, with one unit per pixel.
    auto state = State::over(std::move(bitmap), true, 1);
    if (!state) return nullptr;
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(state)));
}

std::unique_ptr<GraphicsContext> GraphicsContext::makeImageContext(Size size, bool opaque, double scale) {
    if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return nullptr;
    // Pixel sizes round up, so a fractional point size still gets its last partial pixel.
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    // Refused before the casts below, so that huge or infinite sizes are not converted to int. The
    // small allowance above keeps rounding noise such as 7.000000000000001 from adding a pixel,
    // while 10.5 points at scale 3 give 31.5 and so 32.
    if (pw > 1e6 || ph > 1e6) return nullptr;
    auto bitmap = Bitmap::create(static_cast<int>(pw), static_cast<int>(ph));
    if (!bitmap) return nullptr;
    auto state = State::over(std::move(bitmap), false, scale);
    if (!state) return nullptr;
    std::unique_ptr<GraphicsContext> context(new GraphicsContext(std::move(state)));
    if (opaque) {
        // An opaque context begins as solid black; the paint covers the whole surface whatever the
        // matrix is.
        cairo_set_source_rgba(context->s_->cr, 0, 0, 0, 1);
        cairo_paint(context->s_->cr);
    }
    return context;
}

std::unique_ptr<GraphicsContext> GraphicsContext::makeOverPixelBuffer(pix::PixelBuffer& buffer) {
    auto format = buffer.format();
    PixelLayout layout;
    switch (format) {
    case pix::PixelFormat::bgra32: layout = PixelLayout::bgraPremultiplied; break;
    case pix::PixelFormat::rgba32: layout = PixelLayout::rgbaPremultiplied; break;
    case pix::PixelFormat::argb32: layout = PixelLayout::argbPremultiplied; break;
    default: return nullptr;
    }
    std::unique_ptr<State> state;
    // Premultiplied BGRA bytes are what cairo's ARGB32 is in memory on a little-endian machine, so
    // this format needs no copy. The others go through a scratch bitmap.
    if (format == pix::PixelFormat::bgra32) {
        state = std::make_unique<State>();
        state->width = buffer.width();
        state->height = buffer.height();
        state->surface = cairo_image_surface_create_for_data(buffer.baseAddress(), CAIRO_FORMAT_ARGB32, buffer.width(),
                                                             buffer.height(), static_cast<int>(buffer.bytesPerRow()));
        state = State::finish(std::move(state), true, 1);
        if (state) state->bufferIsDirect = true;
    } else {
        auto scratch = Bitmap::create(buffer.width(), buffer.height());
        if (!scratch) return nullptr;
        // The scratch starts with the buffer's present pixels, so new drawing blends over them and
        // flush does not wipe what was left untouched.
        for (int y = 0; y < buffer.height(); ++y)
            convertRow(buffer.row(y), layout, scratch->row(y), PixelLayout::bgraPremultiplied, buffer.width());
        state = State::over(std::move(scratch), true, 1);
    }
    if (!state) return nullptr;
    state->buffer = &buffer;
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(state)));
}

int GraphicsContext::pixelWidth() const { return s_->width; }
int GraphicsContext::pixelHeight() const { return s_->height; }
double GraphicsContext::scale() const { return s_->scale; }
Size GraphicsContext::size() const { return {s_->width / s_->scale, s_->height / s_->scale}; }

void GraphicsContext::saveState() {
    // Both stacks grow together; restoreState pops them in the same way.
    cairo_save(s_->cr);
    s_->stack.push_back(s_->top());
}

void GraphicsContext::restoreState() {
    // An unmatched restore is ignored. The first entry has to stay, and over a borrowed context
    // its cairo save belongs to the destructor.
    if (s_->stack.size() <= 1) return;
    cairo_restore(s_->cr);
    s_->stack.pop_back();
    s_->applyMatrix();
}

void GraphicsContext::translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
void GraphicsContext::scaleBy(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }
void GraphicsContext::rotate(double radians) { concat(AffineTransform::rotation(radians)); }

void GraphicsContext::concat(const AffineTransform& t) {
    // The new transform acts on coordinates before the earlier ones: after translate(10, 0) and
    // scaleBy(2, 2), the point (1, 0) becomes (2, 0) and then (12, 0).
    s_->top().user = t.concatenating(s_->top().user);
    s_->applyMatrix();
}

AffineTransform GraphicsContext::userTransform() const { return s_->top().user; }

// Colours and alpha are just stored here and read when something is drawn, so their order relative
// to each other does not matter.
void GraphicsContext::setFillColor(const Color& c) { s_->top().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { s_->top().stroke = c; }
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(s_->cr, width); }
void GraphicsContext::setAlpha(double alpha) { s_->top().alpha = std::clamp(alpha, 0.0, 1.0); }
void GraphicsContext::setInterpolationHigh(bool high) { s_->top().smooth = high; }

void GraphicsContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(s_->cr, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                               : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(s_->cr, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setBlendMode(BlendMode mode) {
    // The operator stays in cairo's state until it is changed or restoreState undoes it. cairo's
    // IN and DEST_IN also affect pixels outside the drawn shape, up to the clip, so sourceIn and
    // destinationIn usually want a clip first.
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    switch (mode) {
    case BlendMode::normal: op = CAIRO_OPERATOR_OVER; break;
    case BlendMode::copy: op = CAIRO_OPERATOR_SOURCE; break;
    case BlendMode::clear: op = CAIRO_OPERATOR_CLEAR; break;
    case BlendMode::multiply: op = CAIRO_OPERATOR_MULTIPLY; break;
    case BlendMode::screen: op = CAIRO_OPERATOR_SCREEN; break;
    case BlendMode::overlay: op = CAIRO_OPERATOR_OVERLAY; break;
    case BlendMode::darken: op = CAIRO_OPERATOR_DARKEN; break;
    case BlendMode::lighten: op = CAIRO_OPERATOR_LIGHTEN; break;
    case BlendMode::sourceIn: op = CAIRO_OPERATOR_IN; break;
    case BlendMode::sourceAtop: op = CAIRO_OPERATOR_ATOP; break;
    case BlendMode::destinationIn: op = CAIRO_OPERATOR_DEST_IN; break;
    case BlendMode::destinationOut: op = CAIRO_OPERATOR_DEST_OUT; break;
    case BlendMode::plusLighter: op = CAIRO_OPERATOR_ADD; break;
    }
    cairo_set_operator(s_->cr, op);
}

void GraphicsContext::fillRect(const Rect& r) { fillPath(Path::rect(r)); }
void GraphicsContext::strokeRect(const Rect& r) { strokePath(Path::rect(r)); }

void GraphicsContext::clearRect(const Rect& r) {
    // The save confines the clear operator to this call. Stored colour, alpha and blend mode have
    // no effect on it.
    cairo_save(s_->cr);
    cairo_set_operator(s_->cr, CAIRO_OPERATOR_CLEAR);
    s_->addPath(Path::rect(r));
    cairo_fill(s_->cr);
    cairo_restore(s_->cr);
}

void GraphicsContext::fillPath(const Path& path) {
    s_->addPath(path);
    setFillRule(s_->cr, path.fillRule);
    s_->setSource(s_->top().fill);
    cairo_fill(s_->cr);
}

void GraphicsContext::strokePath(const Path& path) {
    s_->addPath(path);
    // Width, cap and join come from what the setters left in cairo; the overload with a style
    // brings its own and leaves these alone.
    s_->setSource(s_->top().stroke);
    cairo_stroke(s_->cr);
}

void GraphicsContext::clip(const Path& path, FillRule rule) {
    s_->addPath(path);
    // An even-odd argument wins; otherwise the path's own rule decides, so an even-odd path stays
    // even-odd here.
    setFillRule(s_->cr, rule == FillRule::evenOdd ? rule : path.fillRule);
    // Intersects with the clip already in force, so a clip can shrink but not grow until
    // restoreState brings the earlier one back.
    cairo_clip(s_->cr);
}

void GraphicsContext::fillRect(const Rect& r, const Color& color) { fillPath(Path::rect(r), color); }

void GraphicsContext::fillPath(const Path& path, const Color& color, FillRule rule) {
    // Fill rule and source are put back afterwards, and the stored fill colour is not touched; the
    // stored alpha still applies.
    cairo_save(s_->cr);
    s_->addPath(path);
    setFillRule(s_->cr, rule == FillRule::evenOdd ? rule : path.fillRule);
    s_->setSource(color);
    cairo_fill(s_->cr);
    cairo_restore(s_->cr);
}

void GraphicsContext::strokePath(const Path& path, const Color& color, const StrokeStyle& style) {
    cairo_t* cr = s_->cr;
    cairo_save(cr);
    s_->addPath(path);
    double start = std::clamp(style.strokeStart, 0.0, 1.0), end = std::clamp(style.strokeEnd, 0.0, 1.0);
    // Trimming is skipped for the whole range, which keeps closed paths closed and curves
    // unflattened. With start and end both 0 nothing is left to stroke.
    if (start > 0 || end < 1) trimPath(cr, start, end);
    cairo_set_line_width(cr, style.lineWidth);
    // These setters act on the same cairo context, so the restore below undoes them too.
    setLineCap(style.lineCap);
    setLineJoin(style.lineJoin);
    // Dashes begin at the start of the trimmed path, not of the original one.
    if (!style.dashPattern.empty()) cairo_set_dash(cr, style.dashPattern.data(), int(style.dashPattern.size()), 0);
    s_->setSource(color);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void GraphicsContext::clipToRect(const Rect& r) { clip(Path::rect(r)); }

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extend) {
    if (gradient.stops.empty()) return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& stop : gradient.stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
                                          stop.color.alpha);
    // Padding carries the end colours on past both points; without it the area beyond them is left
    // transparent.
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_set_source(s_->cr, pattern);
    // Paints the whole clip area, so callers clip first to give the gradient a shape.
    cairo_paint_with_alpha(s_->cr, s_->top().alpha);
    // The context holds its own reference to the pattern, so ours can go at once.
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point centre, double radiusX, double radiusY) {
    if (gradient.stops.empty()) return;
    // Keeps the divisions below finite when a radius is 0.
    double rx = std::max(1e-6, std::abs(radiusX)), ry = std::max(1e-6, std::abs(radiusY));
    cairo_pattern_t* pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_matrix_t m;
    // The gradient is defined on a unit circle, and this matrix takes user space to it. With
    // centre x 50 and radius 20, user x 70 becomes 3.5 - 2.5 = 1, the last stop; unequal radii
    // give an ellipse.
    cairo_matrix_init(&m, 1 / rx, 0, 0, 1 / ry, -centre.x / rx, -centre.y / ry);
    cairo_pattern_set_matrix(pattern, &m);
    for (const auto& stop : gradient.stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
                                          stop.color.alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(s_->cr, pattern);
    cairo_paint_with_alpha(s_->cr, s_->top().alpha);
    cairo_pattern_destroy(pattern);
}

namespace {

// The gradient's colour at a location, between the stops around it.
Color colorAtLocation(const Gradient& gradient, double f) {
    // Needs at least one stop, which drawConicGradient checks, and locations in ascending order.
    // With stops at 0, 0.5 and 1, location 0.75 settles on the second and third with t 0.5.
    const auto& stops = gradient.stops;
    std::size_t k = 0;
    while (k + 1 < stops.size() && stops[k + 1].location < f) ++k;
    const auto& s0 = stops[k];
    const auto& s1 = stops[std::min(k + 1, stops.size() - 1)];
    // The clamp gives the first colour before the first stop. Past the last stop both ends are the
    // same stop, and t 0 avoids dividing by zero there and for stops that coincide.
    double t = s1.location > s0.location ? std::clamp((f - s0.location) / (s1.location - s0.location), 0.0, 1.0) : 0;
    const Color &c0 = s0.color, &c1 = s1.color;
    return {c0.red + (c1.red - c0.red) * t, c0.green + (c1.green - c0.green) * t, c0.blue + (c1.blue - c0.blue) * t,
            c0.alpha + (c1.alpha - c0.alpha) * t};
}

}  // namespace

void GraphicsContext::drawConicGradient(const Gradient& gradient, Point centre, double startAngle) {
    if (gradient.stops.empty()) return;
    cairo_t* cr = s_->cr;
    // Mesh patches fanning round the centre, reaching past the clip area's corners.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // Twice the distance to the farthest clip corner, since a patch's outer edge is a straight
    // chord that runs slightly inside the circle.
    double reach = 1;
    for (Point corner : {Point{x1, y1}, Point{x2, y1}, Point{x1, y2}, Point{x2, y2}})
        reach = std::max(reach, 2 * std::hypot(corner.x - centre.x, corner.y - centre.y));
    constexpr int patches = 64;
    cairo_pattern_t* pattern = cairo_pattern_create_mesh();
    for (int i = 0; i < patches; ++i) {
        // Patch 16 covers fractions 16/64 to 17/64, so it begins a quarter turn after startAngle.
        // Colours are sampled at patch edges and blended between, so a sharp change is spread over
        // up to one patch.
        double f0 = double(i) / patches, f1 = double(i + 1) / patches;
        double w0 = startAngle + 2 * std::numbers::pi * f0, w1 = startAngle + 2 * std::numbers::pi * f1;
        Color c0 = colorAtLocation(gradient, f0), c1 = colorAtLocation(gradient, f1);
        cairo_mesh_pattern_begin_patch(pattern);
        cairo_mesh_pattern_move_to(pattern, centre.x, centre.y);
        cairo_mesh_pattern_line_to(pattern, centre.x + reach * std::cos(w0), centre.y + reach * std::sin(w0));
        cairo_mesh_pattern_line_to(pattern, centre.x + reach * std::cos(w1), centre.y + reach * std::sin(w1));
        cairo_mesh_pattern_line_to(pattern, centre.x, centre.y);
        // Corners 0 and 1 lie on the first ray and 2 and 3 on the second. Both centre corners sit
        // on one point but take their own ray's colour, so colour changes with the angle and not
        // with the distance.
        cairo_mesh_pattern_set_corner_color_rgba(pattern, 0, c0.red, c0.green, c0.blue, c0.alpha);
        cairo_mesh_pattern_set_corner_color_rgba(pattern, 1, c0.red, c0.green, c0.blue, c0.alpha);
        cairo_mesh_pattern_set_corner_color_rgba(pattern, 2, c1.red, c1.green, c1.blue, c1.alpha);
        cairo_mesh_pattern_set_corner_color_rgba(pattern, 3, c1.red, c1.green, c1.blue, c1.alpha);
        cairo_mesh_pattern_end_patch(pattern);
    }
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, s_->top().alpha);
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const Image& image, const Rect& r) {
    if (!image || r.isEmpty()) return;
    const Bitmap* bitmap = image.bitmap();
    // Wraps the image's pixels without copying. The const_cast is needed for cairo's signature;
    // the surface serves just as a source and is not drawn into.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bitmap->data()), CAIRO_FORMAT_ARGB32, bitmap->width(), bitmap->height(),
        static_cast<int>(bitmap->bytesPerRow()));
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(source);
        return;
    }
    double w = bitmap->width(), h = bitmap->height();
    bool swap = swapsWidthAndHeight(image.orientation());
    // Size as shown: a stored 400 by 300 picture whose orientation swaps the sides is laid out as
    // 300 by 400.
    double dw = swap ? h : w, dh = swap ? w : h;
    // Stored pixel -> shown upright -> the rectangle in user space (the top of
    // the picture at the rectangle's top in this context's convention).
    AffineTransform shown = displayTransform(image.orientation(), w, h);
    // Y-up needs a flip so the top row lands on the rectangle's upper edge: y 20, height 50 and a
    // 200-row picture give a factor of -0.25, taking row 0 to 70 and row 200 to 20.
    AffineTransform place = s_->yUp ? AffineTransform{r.width() / dw, 0, 0, -r.height() / dh, r.x(), r.y() + r.height()}
                                    : AffineTransform{r.width() / dw, 0, 0, r.height() / dh, r.x(), r.y()};
    AffineTransform toUser = shown.concatenating(place);
    // cairo's pattern matrix goes from user space to pattern space, the opposite of the placement.
    AffineTransform toPattern = toUser.inverted();

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_matrix_t m{toPattern.a, toPattern.b, toPattern.c, toPattern.d, toPattern.tx, toPattern.ty};
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, s_->top().smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Smoothing at the border then repeats edge pixels instead of fading into transparency; the
    // clip below keeps the repeats inside the rectangle.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    cairo_save(s_->cr);
    s_->addPath(Path::rect(r));
    cairo_clip(s_->cr);
    cairo_set_source(s_->cr, pattern);
    cairo_paint_with_alpha(s_->cr, s_->top().alpha);
    // Also drops cairo's hold on the pattern, so the context does not go on referring to the
    // image's pixels after this call.
    cairo_restore(s_->cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(source);
}

std::optional<Image> GraphicsContext::makeImage() const {
    // Nothing to read over a borrowed context, or once takeImage has handed the bitmap out.
    if (!s_->bitmap && !s_->buffer) return std::nullopt;
    cairo_surface_flush(s_->surface);
    if (cairo_status(s_->cr) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    auto copy = Bitmap::create(s_->width, s_->height);
    if (!copy) return std::nullopt;
    // Read through the surface, which covers both our own bitmap and a buffer drawn into in place.
    // Rows are copied one by one because the strides may differ.
    const unsigned char* data = cairo_image_surface_get_data(s_->surface);
    int stride = cairo_image_surface_get_stride(s_->surface);
    for (int y = 0; y < s_->height; ++y)
        std::memcpy(copy->row(y), data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(s_->width) * 4);
    return Image(std::move(copy), s_->scale);
}

std::optional<Image> GraphicsContext::takeImage() {
    // Hands over the pixels without a copy, so it is refused for a pixel buffer, whose memory or
    // scratch is still needed.
    if (s_->buffer || !s_->bitmap) return std::nullopt;
    cairo_surface_flush(s_->surface);
    // Read before the context is destroyed; if drawing had failed, the bitmap is dropped and no
    // image results.
    bool ok = cairo_status(s_->cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(s_->cr);
    cairo_surface_destroy(s_->surface);
    // Later calls draw into a scrap pixel rather than the handed-out image.
    s_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    s_->cr = cairo_create(s_->surface);
    auto bitmap = std::move(s_->bitmap);
    if (!ok) return std::nullopt;
    return Image(std::move(bitmap), s_->scale);
}

void GraphicsContext::flush() {
    if (!s_->surface) return;
    cairo_surface_flush(s_->surface);
    // Buffers drawn into in place need no more than cairo's own flush. The rest are converted back
    // in full on each call, so whoever reads the buffer while the context is alive must flush
    // first.
    if (!s_->buffer || s_->bufferIsDirect) return;
    PixelLayout layout = s_->buffer->format() == pix::PixelFormat::rgba32 ? PixelLayout::rgbaPremultiplied
                                                                          : PixelLayout::argbPremultiplied;
    for (int y = 0; y < s_->height; ++y)
        convertRow(s_->bitmap->row(y), PixelLayout::bgraPremultiplied, s_->buffer->row(y), layout, s_->width);
}

}  // namespace imageio
