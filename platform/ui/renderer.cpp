#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/dispatch/clock.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/cairo_support.h"
#include "platform/ui/device.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/layers.h"
#include "platform/ui/presentation.h"
#include "platform/ui/text_drawing.h"

namespace ui {

using namespace drawing;

namespace {

// Subviews or sublayers in drawing order: by z position, then in order.
template <class T, class Key>
std::vector<const T*> inDrawingOrder(const std::vector<std::shared_ptr<T>>& items, Key zOf) {
    std::vector<const T*> out;
    for (const auto& item : items) out.push_back(item.get());
    std::stable_sort(out.begin(), out.end(), [&](const T* a, const T* b) { return zOf(*a) < zOf(*b); });
    return out;
}

class Renderer {
public:
    explicit Renderer(double time) : time_(time) {}

    // Whether what was drawn moves with the clock (animations, drawing that
    // read the time): the picture goes stale without any change being marked.
    bool movesWithTime() const { return movesWithTime_; }

    // Draws a layer (and, for a view's layer, the view's content and
    // subviews) in its parent's space; the root fills the picture instead.
    void drawLayer(cairo_t* cr, const Layer& layer, const View* view, bool root) {
        if (layer.isHidden()) return;
        if (layer.hasAnimations()) movesWithTime_ = true;
        Presentation p = presentation(layer, time_);
        if (p.opacity <= 0) return;
        AffineTransform toParent = root ? AffineTransform::translation(-p.bounds.x(), -p.bounds.y()) : p.transformToParent();
        if (!toParent.isInvertible()) return;  // a collapsed layer shows nothing
        cairo_save(cr);
        cairo_matrix_t m = toCairo(toParent);
        cairo_transform(cr, &m);
        bool shadow = p.shadowOpacity > 0 && p.shadowColor && !p.shadowColor->isClear();
        if (p.opacity >= 1 && !shadow && !layer.mask()) {
            drawBody(cr, layer, view, p);
        } else {
            double margin = 0;
            if (shadow) {
                double s = deviceScale(cr);
                margin = (3 * p.shadowRadius + std::hypot(p.shadowOffset.width, p.shadowOffset.height)) * s + 2;
            }
            Rect area = extent(layer, view);
            Offscreen content(cr, area, margin);
            if (!content.isEmpty()) {
                drawBody(content.context(), layer, view, p);
                if (shadow) drawShadow(cr, layer, p, content, area, margin);
                if (const auto& mask = layer.mask()) {
                    Offscreen maskPicture(cr, area, margin);
                    drawLayer(maskPicture.context(), *mask, mask->view(), false);
                    content.composite(cr, p.opacity, &maskPicture);
                } else {
                    content.composite(cr, p.opacity);
                }
            }
        }
        cairo_restore(cr);
    }

private:
    // Everything a layer draws, in its own space: background, contents,
    // the layer's and the view's own drawing, sublayers (or a replicator's
    // copies of them), subviews, what the view lays over them, border.
    void drawBody(cairo_t* cr, const Layer& layer, const View* view, const Presentation& p) {
        Rect b = p.bounds;
        if (p.backgroundColor && !p.backgroundColor->isClear()) {
            appendPath(cr, Path::roundedRect(b, p.cornerRadius));
            setColor(cr, *p.backgroundColor);
            cairo_fill(cr);
        }
        cairo_save(cr);
        if (layer.masksToBounds()) {
            appendPath(cr, Path::roundedRect(b, p.cornerRadius));
            cairo_clip(cr);
        }
        if (const auto& contents = layer.contents()) drawImage(cr, *contents, b, 1);
        drawContent(cr, [&](DrawingContext& context) {
            layer.draw(context, b);
            if (view) view->draw(context, b);
        });
        if (auto* replicator = dynamic_cast<const ReplicatorLayer*>(&layer)) {
            drawReplicas(cr, *replicator, b);
        } else {
            for (const Layer* sub : inDrawingOrder(layer.sublayers(), [](const Layer& l) { return l.zPosition(); }))
                drawLayer(cr, *sub, sub->view(), false);
        }
        if (view) {
            for (const View* sub : inDrawingOrder(view->subviews(), [](const View& v) { return v.layer().zPosition(); }))
                drawLayer(cr, sub->layer(), sub, false);
            drawContent(cr, [&](DrawingContext& context) { view->drawOverlay(context, b); });
        }
        cairo_restore(cr);
        if (p.borderWidth > 0 && p.borderColor && !p.borderColor->isClear()) {
            // The border lies inside the bounds, above everything else.
            double w = p.borderWidth;
            appendPath(cr, Path::roundedRect(b.insetBy(w / 2, w / 2), std::max(0.0, p.cornerRadius - w / 2)));
            setColor(cr, *p.borderColor);
            cairo_set_line_width(cr, w);
            cairo_stroke(cr);
        }
    }

    // The area a layer's drawing covers, in its own space: its bounds and,
    // unless it clips, what its sublayers and subviews cover.
    Rect extent(const Layer& layer, const View* view) {
        Presentation p = presentation(layer, time_);
        Rect r = p.bounds;
        if (layer.masksToBounds()) return r;
        auto add = [&](const Layer& sub, const View* subView) {
            if (sub.isHidden()) return;
            Presentation sp = presentation(sub, time_);
            r = r.unionWith(extent(sub, subView).applying(sp.transformToParent()));
        };
        if (auto* replicator = dynamic_cast<const ReplicatorLayer*>(&layer); replicator && replicator->instanceCount > 1)
            return r.insetBy(-r.width() * replicator->instanceCount, -r.height() * replicator->instanceCount);
        for (const auto& sub : layer.sublayers()) add(*sub, sub->view());
        if (view) {
            for (const auto& sub : view->subviews()) add(sub->layer(), sub.get());
        }
        return r;
    }

    // A soft copy of the layer's shape (its shadow path, else what it drew)
    // in the shadow colour, offset and blurred, beneath the layer.
    void drawShadow(cairo_t* cr, const Layer& layer, const Presentation& p, const Offscreen& content, const Rect& area,
                    double margin) {
        Offscreen shape(cr, area, margin);
        if (shape.isEmpty()) return;
        cairo_t* c = shape.context();
        setColor(c, *p.shadowColor, p.shadowOpacity);
        if (const auto& path = layer.shadowPath()) {
            appendPath(c, *path);
            cairo_set_fill_rule(c, path->fillRule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(c);
        } else {
            cairo_identity_matrix(c);
            cairo_mask_surface(c, content.surface(), content.originX() - shape.originX(), content.originY() - shape.originY());
        }
        double dx = p.shadowOffset.width, dy = p.shadowOffset.height;
        cairo_user_to_device_distance(cr, &dx, &dy);
        cairo_surface_flush(shape.surface());
        int w = cairo_image_surface_get_width(shape.surface()), h = cairo_image_surface_get_height(shape.surface());
        paintBlurred(cr, shape.surface(), Rect(0, 0, w, h), {shape.originX() + dx, shape.originY() + dy},
                     p.shadowRadius * deviceScale(cr));
    }

    void drawReplicas(cairo_t* cr, const ReplicatorLayer& r, const Rect& b) {
        double saved = time_;
        AffineTransform step = r.instanceTransform, total;
        // Each copy turns about the replicator's anchor point.
        Point anchor{b.x() + r.anchorPoint().x * b.width(), b.y() + r.anchorPoint().y * b.height()};
        for (int i = 0; i < std::max(0, r.instanceCount); ++i) {
            cairo_save(cr);
            AffineTransform around = AffineTransform::translation(-anchor.x, -anchor.y)
                                         .concatenating(total)
                                         .concatenating(AffineTransform::translation(anchor.x, anchor.y));
            cairo_matrix_t m = toCairo(around);
            cairo_transform(cr, &m);
            time_ = saved - i * r.instanceDelay;
            for (const Layer* sub : inDrawingOrder(r.sublayers(), [](const Layer& l) { return l.zPosition(); }))
                drawLayer(cr, *sub, sub->view(), false);
            cairo_restore(cr);
            total = total.concatenating(step);
        }
        time_ = saved;
    }

    // Hands a drawing context over `cr` to a view's or layer's drawing.
    template <class Draw>
    void drawContent(cairo_t* cr, Draw draw) {
        // The context keeps `cr`'s state as it found it.
        auto context = imageio::drawing::contextOver(cr);
        if (!context) return;
        context->setTime(time_);
        draw(*context);
        if (context->movesWithTime()) movesWithTime_ = true;
    }

    double time_;
    bool movesWithTime_ = false;
};

}  // namespace

bool renderInto(const View& view, double scale, std::shared_ptr<imageio::Bitmap>& into, bool* movesWithTime) {
    if (movesWithTime) *movesWithTime = false;
    Rect b = view.bounds();
    double w = std::ceil(b.width() * scale - 1e-9), h = std::ceil(b.height() * scale - 1e-9);
    constexpr double largest = 16384;  // Cairo's limit for an image side
    if (!(scale > 0 && w >= 1 && h >= 1 && w <= largest && h <= largest)) {
        into.reset();
        return false;
    }
    // Pictures handed out as images are never drawn over.
    if (into && into.use_count() == 1 && into->width() == int(w) && into->height() == int(h)) {
        std::memset(into->data(), 0, into->bytesPerRow() * std::size_t(into->height()));
    } else {
        into = imageio::Bitmap::create(int(w), int(h));
        if (!into) return false;
    }
    // Cairo draws straight into the bitmap's rows.
    SurfacePtr surface(cairo_image_surface_create_for_data(into->data(), CAIRO_FORMAT_ARGB32, into->width(),
                                                           into->height(), int(into->bytesPerRow())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    Renderer renderer(dispatch::now());
    renderer.drawLayer(cr.get(), view.layer(), &view, true);
    if (movesWithTime) *movesWithTime = renderer.movesWithTime();
    cr.reset();
    cairo_surface_flush(surface.get());
    return true;
}

imageio::Image render(const View& view, double scale) {
    std::shared_ptr<imageio::Bitmap> pixels;
    if (!renderInto(view, scale, pixels)) return {};
    return imageio::Image(std::move(pixels), scale);
}

std::optional<std::vector<std::uint8_t>> screenshot(View& view) {
    view.layoutIfNeeded();
    return imageio::pngData(render(view, Screen::main().scale()));
}

bool writeScreenshot(View& view, const std::filesystem::path& file) {
    auto png = screenshot(view);
    return png && foundation::writeFileAtomically(file, *png);
}

void installDrawingTextMetrics() { setTextMeasurer(makePangoMeasurer()); }

}  // namespace ui
