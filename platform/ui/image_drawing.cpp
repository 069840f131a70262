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
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_format.h"
#include "platform/imageio/image_source.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/cairo_support.h"

namespace ui {

namespace drawing {
namespace {

// Pixels of an image made from a bitmap.
class PixelBacking final : public ImageBacking {
public:
    explicit PixelBacking(std::shared_ptr<cairo_surface_t> surface) : surface_(std::move(surface)) {}
    cairo_surface_t* surface() const { return surface_.get(); }

private:
    std::shared_ptr<cairo_surface_t> surface_;
};

struct SvgDocument {
    std::shared_ptr<RsvgHandle> handle;
    double width = 0;  // intrinsic size in pixels of the document
    double height = 0;
};
using NamedPicture = std::variant<std::monostate, SvgDocument, std::shared_ptr<cairo_surface_t>>;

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
        foundation::print("Unable to read image " + name + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return std::nullopt;
    }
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

// PNG resources decode through the image layer; Cairo gets a copy.
SurfacePtr pngSurface(const std::vector<std::uint8_t>& bytes) {
    if (imageio::sniffImageFormat(bytes) != imageio::ImageFormat::png) return nullptr;
    auto image = imageio::decodeImage(bytes);
    if (!image) return nullptr;
    return surfaceFromImage(*image);
}

// Cached by file, so that a bundle pointed elsewhere finds its own files.
const NamedPicture& namedPicture(const std::string& name) {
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
    NamedPicture picture;
    if (auto bytes = foundation::readFile(*path)) {
        if (svg) {
            if (auto doc = loadSvg(*bytes, name)) picture = std::move(*doc);
        } else if (auto surface = pngSurface(*bytes)) {
            picture = shareSurface(std::move(surface));
        }
    }
    return cache.emplace(*path, std::move(picture)).first->second;
}

// Draws the picture's own content over `rect`, with no alpha or tint.
bool drawPicture(cairo_t* cr, const Image& image, const Rect& rect) {
    cairo_surface_t* pixels = nullptr;
    if (auto* backing = dynamic_cast<const PixelBacking*>(image.backing().get())) pixels = backing->surface();
    if (!pixels && image.name().empty()) return false;
    std::unique_lock lock(assetLock());
    if (!pixels) {
        const NamedPicture& picture = namedPicture(image.name());
        if (const auto* doc = std::get_if<SvgDocument>(&picture)) {
            cairo_save(cr);
            cairo_translate(cr, rect.x(), rect.y());
            cairo_scale(cr, rect.width() / doc->width, rect.height() / doc->height);
            RsvgRectangle viewport{0, 0, doc->width, doc->height};
            GError* error = nullptr;
            bool ok = rsvg_handle_render_document(doc->handle.get(), cr, &viewport, &error);
            if (error) g_error_free(error);
            cairo_restore(cr);
            return ok;
        }
        if (const auto* surface = std::get_if<std::shared_ptr<cairo_surface_t>>(&picture)) pixels = surface->get();
    }
    if (!pixels) return false;
    int pw = cairo_image_surface_get_width(pixels), ph = cairo_image_surface_get_height(pixels);
    if (pw <= 0 || ph <= 0) return false;
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    cairo_scale(cr, rect.width() / pw, rect.height() / ph);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace

bool drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha, const std::optional<Color>& tint) {
    if (rect.isEmpty() || alpha <= 0) return false;
    Rect r = rect.standardized();
    if (!tint && alpha >= 1) return drawPicture(cr, image, r);
    cairo_push_group(cr);
    bool drawn = drawPicture(cr, image, r);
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
            if (w <= 0 || h <= 0) return b;
            double sx = b.width() / w, sy = b.height() / h;
            double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            w *= s;
            h *= s;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default: break;
    }
    // The unscaled modes: an edge or a corner, else the centre.
    double x = b.midX() - w / 2, y = b.midY() - h / 2;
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

// ---- the public side: bitmaps as images, images as bitmaps, PNG

Image imageFromBitmap(Bitmap bitmap, double scale) {
    if (scale <= 0) scale = 1;
    Size size{bitmap.width / scale, bitmap.height / scale};
    auto surface = drawing::shareSurface(drawing::surfaceFromBitmap(bitmap));
    return Image(size, scale, std::make_shared<drawing::PixelBacking>(std::move(surface)));
}

std::optional<Image> imageFromPixelBuffer(const pix::PixelBuffer& buffer, double scale) {
    if (buffer.format() != pix::PixelFormat::bgra32 || buffer.width() <= 0 || buffer.height() <= 0) return std::nullopt;
    Bitmap bitmap(buffer.width(), buffer.height());
    const std::size_t rowBytes = static_cast<std::size_t>(buffer.width()) * 4;
    for (int y = 0; y < buffer.height(); ++y) {
        std::uint8_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::memcpy(out, buffer.row(y), rowBytes);
        // Bitmaps hold premultiplied colours; opaque pixels (every camera frame) already are.
        for (std::size_t x = 0; x < rowBytes; x += 4) {
            const unsigned a = out[x + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) out[x + c] = static_cast<std::uint8_t>(out[x + c] * a / 255);
        }
    }
    return imageFromBitmap(std::move(bitmap), scale);
}

std::optional<Bitmap> rasterize(const Image& image, double scale) {
    if (scale <= 0) return std::nullopt;
    int w = int(std::ceil(image.size().width * scale - 1e-9)), h = int(std::ceil(image.size().height * scale - 1e-9));
    if (w <= 0 || h <= 0) return std::nullopt;
    drawing::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    drawing::ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    if (!drawing::drawImage(cr.get(), image, {{0, 0}, image.size()}, 1)) return std::nullopt;
    return drawing::bitmapFromSurface(surface.get());
}

std::optional<Bitmap> decodePNG(const std::vector<std::uint8_t>& bytes) {
    auto surface = drawing::pngSurface(bytes);
    if (!surface) return std::nullopt;
    return drawing::bitmapFromSurface(surface.get());
}

std::optional<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap) {
    if (bitmap.empty() || bitmap.pixels.size() < std::size_t(bitmap.width) * bitmap.height * 4) return std::nullopt;
    auto image = imageio::Image::fromPixels(bitmap.width, bitmap.height, imageio::PixelLayout::bgraPremultiplied,
                                            bitmap.pixels.data(), std::size_t(bitmap.width) * 4);
    if (!image) return std::nullopt;
    return imageio::pngData(*image);
}

}  // namespace ui
