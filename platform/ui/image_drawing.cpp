/*
 * Draws images into a Cairo context. drawImage handles alpha and tint around drawPicture, which
 * picks the source: the pixels an image holds, else the bundle's file of its name. namedPicture
 * decodes such a file once and keeps the result for the life of the process. drawPicture takes the
 * lock for both the cache lookup and the drawing that follows. contentModeRect computes target
 * rectangles independently of all this, and rasterize runs drawImage on a new image context.
 */
#include "platform/ui/image_drawing.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_format.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/cairo_support.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/renderer.h"

namespace ui {

namespace drawing {
namespace {

// loadSvg hands one out only after rejecting sizes of zero or less, because drawPicture divides by
// both.
struct SvgDocument {
    std::shared_ptr<RsvgHandle> handle;
    double width = 0;  // intrinsic size in pixels of the document
    double height = 0;
};
using NamedPicture = std::variant<std::monostate, SvgDocument, imageio::Image>;

// Decoded resources by image name. librsvg handles are not safe to use from
// two threads at once, so drawing one holds the lock too.
std::mutex& assetLock() {
    static std::mutex lock;
    return lock;
}

std::optional<SvgDocument> loadSvg(const foundation::Data& bytes, const std::string& name) {
    GError* error = nullptr;
    RsvgHandle* raw = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!raw) {
        foundation::error("Unable to read image " + name + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return std::nullopt;
    }
    // The pointer takes over the reference from librsvg, so the early return below releases the
    // handle too.
    SvgDocument doc{std::shared_ptr<RsvgHandle>(raw, [](RsvgHandle* h) { g_object_unref(h); })};
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(raw, &w, &h) || w <= 0 || h <= 0) {
        // Relative width and height: the view box gives the size.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(raw, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    if (w <= 0 || h <= 0) return std::nullopt;
    doc.width = w;
    doc.height = h;
    return doc;
}

// PNG resources decode through the image layer.
std::optional<imageio::Image> decodePNGResource(const std::vector<std::uint8_t>& bytes) {
    // The bytes decide, not the file's extension: another format stored as .png gives none.
    if (imageio::sniffImageFormat(bytes) != imageio::ImageFormat::png) return std::nullopt;
    return imageio::decodeImage(bytes);
}

// Cached by file, so that a bundle pointed elsewhere finds its own files.
const NamedPicture& namedPicture(const std::string& name) {
    // Call with assetLock() held, as the map has no guard of its own. Entries are not erased and
    // map nodes do not move, so the returned reference stays valid.
    static std::map<std::filesystem::path, NamedPicture> cache;
    static const NamedPicture none;
    auto& bundle = foundation::Bundle::main();
    bool svg = true;
    auto path = bundle.pathForResource(name, "svg");
    if (!path) {
        path = bundle.pathForResource(name, "png");
        svg = false;
    }
    if (!path) return none;
    if (auto it = cache.find(*path); it != cache.end()) return it->second;
    // Stays empty when the file cannot be read or decoded, and is cached like that, so the failure
    // is not repeated at each draw. A name without a file has already returned uncached and is
    // searched for again next time.
    NamedPicture picture;
    if (auto bytes = foundation::readFile(*path)) {
        if (svg) {
            if (auto doc = loadSvg(*bytes, name)) picture = std::move(*doc);
        } else if (auto image = decodePNGResource(*bytes)) {
            picture = std::move(*image);
        }
    }
    return cache.emplace(*path, std::move(picture)).first->second;
}

// Pixels drawn by the one drawing context (which applies their orientation).
bool drawPixels(cairo_t* cr, const imageio::Image& pixels, const Rect& rect) {
    if (!pixels) return false;
    auto context = imageio::drawing::contextOver(cr);
    if (!context) return false;
    context->drawImage(pixels, rect);
    return true;
}

// Draws the picture's own content over `rect`, with no alpha or tint.
bool drawPicture(cairo_t* cr, const Image& image, const Rect& rect) {
    // An image with its own pixels needs neither the lock nor a name.
    if (const imageio::Image* pixels = image.pixels()) return drawPixels(cr, *pixels, rect);
    if (image.name().empty()) return false;
    // Held until the function returns, since the picture below is a reference into the cache. The
    // mutex is not recursive: drawing under it must not come back here for a named image.
    std::unique_lock lock(assetLock());
    const NamedPicture& picture = namedPicture(image.name());
    if (const auto* doc = std::get_if<SvgDocument>(&picture)) {
        cairo_save(cr);
        cairo_translate(cr, rect.x(), rect.y());
        // Stretches the document to the rectangle: 24 by 12 drawn into 48 by 48 scales by 2 across
        // and 4 down. The viewport keeps the document's own size because librsvg preserves
        // proportions inside a viewport; the distortion has to come from the matrix.
        cairo_scale(cr, rect.width() / doc->width, rect.height() / doc->height);
        RsvgRectangle viewport{0, 0, doc->width, doc->height};
        GError* error = nullptr;
        bool ok = rsvg_handle_render_document(doc->handle.get(), cr, &viewport, &error);
        if (error) g_error_free(error);
        cairo_restore(cr);
        return ok;
    }
    if (const auto* pixels = std::get_if<imageio::Image>(&picture)) return drawPixels(cr, *pixels, rect);
    return false;
}

}  // namespace

bool drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha, const std::optional<Color>& tint) {
    if (rect.isEmpty() || alpha <= 0) return false;
    Rect r = rect.standardized();
    // Without tint or transparency the picture can go straight to the target, which saves the
    // group.
    if (!tint && alpha >= 1) return drawPicture(cr, image, r);
    // The picture is finished in a group first, so that alpha applies to it once as a whole.
    // Applied shape by shape, it would let overlapping parts show through each other.
    cairo_push_group(cr);
    bool drawn = drawPicture(cr, image, r);
    // Popped even when nothing was drawn, to balance the push; the pattern is then owned here and
    // destroyed at the end.
    cairo_pattern_t* group = cairo_pop_group(cr);
    if (drawn) {
        cairo_save(cr);
        if (tint) {
            // The picture's alpha shapes the tint colour.
            cairo_push_group(cr);
            setColor(cr, *tint);
            cairo_mask(cr, group);
            cairo_pop_group_to_source(cr);
        } else {
            cairo_set_source(cr, group);
        }
        // The factors multiply: where the picture's own alpha is 0.5, an opaque tint painted with
        // alpha 0.5 covers 0.25.
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(group);
    return drawn;
}

Rect contentModeRect(Size size, const Rect& bounds, ContentMode mode) {
    Rect b = bounds.standardized();
    double w = size.width, h = size.height;
    switch (mode) {
        case ContentMode::scaleToFill:
        case ContentMode::redraw: return b;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            // A size without area has no proportions to keep, and would divide by zero below.
            if (w <= 0 || h <= 0) return b;
            double sx = b.width() / w, sy = b.height() / h;
            // The smaller factor fits, the larger fills. For 100 by 50 in bounds of 200 by 200 at
            // the origin the factors are 2 and 4: fit gives 200 by 100 at y 50, fill gives 400 by
            // 200 at x -100, reaching past both sides.
            double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            w *= s;
            h *= s;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default: break;
    }
    // The unscaled modes: an edge or a corner, else the centre.
    double x = b.midX() - w / 2, y = b.midY() - h / 2;
    // This switch settles x and the next one y, so a mode naming a single edge stays centred on
    // the other axis. For topRight, 20 by 20 in 100 by 60 at the origin lands at x 80, y 0.
    switch (mode) {
        case ContentMode::left:
        case ContentMode::topLeft:
        case ContentMode::bottomLeft: x = b.minX(); break;
        case ContentMode::right:
        case ContentMode::topRight:
        case ContentMode::bottomRight: x = b.maxX() - w; break;
        default: break;
    }
    switch (mode) {
        case ContentMode::top:
        case ContentMode::topLeft:
        case ContentMode::topRight: y = b.minY(); break;
        case ContentMode::bottom:
        case ContentMode::bottomLeft:
        case ContentMode::bottomRight: y = b.maxY() - h; break;
        default: break;
    }
    return {x, y, w, h};
}

}  // namespace drawing

std::optional<imageio::Image> rasterize(const Image& image, double scale) {
    auto context = DrawingContext::makeImageContext(image.size(), false, scale);
    // A picture with nothing to draw gives none rather than a blank bitmap. No tint is passed, so
    // a template image keeps its own colours here.
    if (!context || !drawImage(*context, image, {{0, 0}, image.size()})) return std::nullopt;
    return context->takeImage();
}

}  // namespace ui
