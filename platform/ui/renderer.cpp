#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/dispatch/clock.h"
#include "platform/foundation/data.h"
#include "platform/ui/button.h"
#include "platform/ui/cairo_support.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/device.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layers.h"
#include "platform/ui/presentation.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/visual_effect_view.h"

namespace ui {

using namespace drawing;

// ---- Bitmap

Bitmap::Bitmap(int w, int h)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(std::size_t(width) * std::size_t(height) * 4, 0) {}

Color Bitmap::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    double a = p[3] / 255.0;
    if (a <= 0) return Color::clear();
    return {std::min(1.0, p[2] / 255.0 / a), std::min(1.0, p[1] / 255.0 / a), std::min(1.0, p[0] / 255.0 / a), a};
}

namespace {

// Device pixels per point at the current transform (its mean linear scale).
double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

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

    // Draws a layer (and, for a view's layer, the view's content and
    // subviews) in its parent's space; the root fills the picture instead.
    void drawLayer(cairo_t* cr, const Layer& layer, const View* view, bool root) {
        Presentation p = presentation(layer, time_);
        if (layer.isHidden() || p.opacity <= 0) return;
        cairo_save(cr);
        if (root) cairo_translate(cr, -p.bounds.x(), -p.bounds.y());
        else {
            cairo_matrix_t m = toCairo(p.transformToParent());
            if (!p.transformToParent().isInvertible()) {  // a collapsed layer shows nothing
                cairo_restore(cr);
                return;
            }
            cairo_transform(cr, &m);
        }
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
    // its kind's content, the view's content, sublayers, subviews, border.
    void drawBody(cairo_t* cr, const Layer& layer, const View* view, const Presentation& p) {
        Rect b = p.bounds;
        if (p.backgroundColor && !p.backgroundColor->isClear()) {
            appendRoundedRect(cr, b, p.cornerRadius);
            setColor(cr, *p.backgroundColor);
            cairo_fill(cr);
        }
        cairo_save(cr);
        if (layer.masksToBounds()) {
            appendRoundedRect(cr, b, p.cornerRadius);
            cairo_clip(cr);
        }
        if (const auto& contents = layer.contents()) drawImage(cr, *contents, b, 1);
        drawLayerKind(cr, layer, b);
        if (view) drawViewContent(cr, *view, b);
        if (!dynamic_cast<const ReplicatorLayer*>(&layer)) {
            for (const Layer* sub : inDrawingOrder(layer.sublayers(), [](const Layer& l) { return l.zPosition(); }))
                drawLayer(cr, *sub, sub->view(), false);
        }
        if (view) {
            for (const View* sub : inDrawingOrder(view->subviews(), [](const View& v) { return v.layer().zPosition(); }))
                drawLayer(cr, sub->layer(), sub, false);
        }
        cairo_restore(cr);
        if (p.borderWidth > 0 && p.borderColor && !p.borderColor->isClear()) {
            // The border lies inside the bounds, above everything else.
            double w = p.borderWidth;
            appendRoundedRect(cr, b.insetBy(w / 2, w / 2), std::max(0.0, p.cornerRadius - w / 2));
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

    // ---- layer kinds

    void drawLayerKind(cairo_t* cr, const Layer& layer, const Rect& b) {
        if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) drawShape(cr, *shape);
        else if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) drawGradient(cr, *gradient, b);
        else if (auto* text = dynamic_cast<const TextLayer*>(&layer)) drawTextLayer(cr, *text, b);
        else if (auto* replicator = dynamic_cast<const ReplicatorLayer*>(&layer)) drawReplicas(cr, *replicator, b);
    }

    template <class T>
    T animated(const Layer& layer, const char* key, T model) {
        if (auto v = animatedValue(layer, key, time_)) {
            if (auto* x = std::get_if<T>(&*v)) return *x;
        }
        return model;
    }
    std::optional<Color> animatedColor(const Layer& layer, const char* key, std::optional<Color> model) {
        if (auto v = animatedValue(layer, key, time_)) {
            if (auto* c = std::get_if<Color>(&*v)) return *c;
        }
        return model;
    }

    void drawShape(cairo_t* cr, const ShapeLayer& shape) {
        if (!shape.path() || shape.path()->isEmpty()) return;
        const Path& path = *shape.path();
        auto fill = animatedColor(shape, "fillColor", shape.fillColor());
        auto stroke = animatedColor(shape, "strokeColor", shape.strokeColor());
        double lineWidth = animated(shape, "lineWidth", shape.lineWidth());
        double start = std::clamp(animated(shape, "strokeStart", shape.strokeStart()), 0.0, 1.0);
        double end = std::clamp(animated(shape, "strokeEnd", shape.strokeEnd()), 0.0, 1.0);
        cairo_save(cr);
        if (fill && !fill->isClear()) {
            appendPath(cr, path);
            bool evenOdd = shape.fillRule == FillRule::evenOdd || path.fillRule == FillRule::evenOdd;
            cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            setColor(cr, *fill);
            cairo_fill(cr);
        }
        if (stroke && !stroke->isClear() && lineWidth > 0 && end > start) {
            appendPath(cr, path);
            if (start > 0 || end < 1) trimPath(cr, start, end);
            cairo_set_line_width(cr, lineWidth);
            cairo_set_line_cap(cr, shape.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                   : shape.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                      : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, shape.lineJoin == LineJoin::round    ? CAIRO_LINE_JOIN_ROUND
                                    : shape.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                        : CAIRO_LINE_JOIN_MITER);
            if (!shape.lineDashPattern.empty()) cairo_set_dash(cr, shape.lineDashPattern.data(), int(shape.lineDashPattern.size()), 0);
            setColor(cr, *stroke);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }

    // Replaces the current path with the part between two fractions of its
    // length (a progress ring's arc).
    static void trimPath(cairo_t* cr, double start, double end) {
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        cairo_new_path(cr);
        struct Segment {
            Point a, b;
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
        if (total <= 0) return;
        double from = start * total, to = end * total, at = 0;
        bool drawing = false;
        for (const auto& s : segments) {
            double len = distance(s.a, s.b);
            double s0 = at, s1 = at + len;
            at = s1;
            if (s1 <= from || s0 >= to || len <= 0) {
                drawing = drawing && !s.startsSubpath && s0 < to;
                continue;
            }
            double t0 = std::max(0.0, (from - s0) / len), t1 = std::min(1.0, (to - s0) / len);
            Point p0 = s.a + (s.b - s.a) * t0, p1 = s.a + (s.b - s.a) * t1;
            if (!drawing || s.startsSubpath || t0 > 0) cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
            drawing = true;
        }
    }

    void drawGradient(cairo_t* cr, const GradientLayer& g, const Rect& b) {
        if (g.colors.empty() || b.isEmpty()) return;
        std::size_t n = g.colors.size();
        auto location = [&](std::size_t i) {
            if (g.locations.size() == n) return std::clamp(g.locations[i], 0.0, 1.0);
            return n == 1 ? 0.0 : double(i) / double(n - 1);
        };
        Point s{b.x() + g.startPoint.x * b.width(), b.y() + g.startPoint.y * b.height()};
        Point e{b.x() + g.endPoint.x * b.width(), b.y() + g.endPoint.y * b.height()};
        cairo_save(cr);
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
        cairo_pattern_t* pattern;
        if (g.type == GradientType::conic) {
            // Mesh patches fanning round the start point, clockwise from the end point's direction.
            auto colorAt = [&](double f) {
                std::size_t k = 0;
                while (k + 1 < n && location(k + 1) < f) ++k;
                double l0 = location(k), l1 = k + 1 < n ? location(k + 1) : l0;
                double t = l1 > l0 ? std::clamp((f - l0) / (l1 - l0), 0.0, 1.0) : 0;
                const Color& c0 = g.colors[k];
                const Color& c1 = g.colors[std::min(k + 1, n - 1)];
                return Color{c0.red + (c1.red - c0.red) * t, c0.green + (c1.green - c0.green) * t,
                             c0.blue + (c1.blue - c0.blue) * t, c0.alpha + (c1.alpha - c0.alpha) * t};
            };
            double a0 = std::atan2(e.y - s.y, e.x - s.x), reach = std::hypot(b.width(), b.height()) * 2;
            constexpr int patches = 64;
            pattern = cairo_pattern_create_mesh();
            for (int i = 0; i < patches; ++i) {
                double f0 = double(i) / patches, f1 = double(i + 1) / patches;
                double w0 = a0 + 2 * std::numbers::pi * f0, w1 = a0 + 2 * std::numbers::pi * f1;
                Color c0 = colorAt(f0), c1 = colorAt(f1);
                cairo_mesh_pattern_begin_patch(pattern);
                cairo_mesh_pattern_move_to(pattern, s.x, s.y);
                cairo_mesh_pattern_line_to(pattern, s.x + reach * std::cos(w0), s.y + reach * std::sin(w0));
                cairo_mesh_pattern_line_to(pattern, s.x + reach * std::cos(w1), s.y + reach * std::sin(w1));
                cairo_mesh_pattern_line_to(pattern, s.x, s.y);
                cairo_mesh_pattern_set_corner_color_rgba(pattern, 0, c0.red, c0.green, c0.blue, c0.alpha);
                cairo_mesh_pattern_set_corner_color_rgba(pattern, 1, c0.red, c0.green, c0.blue, c0.alpha);
                cairo_mesh_pattern_set_corner_color_rgba(pattern, 2, c1.red, c1.green, c1.blue, c1.alpha);
                cairo_mesh_pattern_set_corner_color_rgba(pattern, 3, c1.red, c1.green, c1.blue, c1.alpha);
                cairo_mesh_pattern_end_patch(pattern);
            }
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            cairo_pattern_destroy(pattern);
            cairo_restore(cr);
            return;
        }
        if (g.type == GradientType::radial) {
            // An ellipse around the start point reaching the end point on each axis.
            double rx = std::max(1e-6, std::abs(e.x - s.x)), ry = std::max(1e-6, std::abs(e.y - s.y));
            if (std::abs(e.x - s.x) < 1e-9) rx = ry;
            if (std::abs(e.y - s.y) < 1e-9) ry = rx;
            pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
            cairo_matrix_t m;
            cairo_matrix_init(&m, 1 / rx, 0, 0, 1 / ry, -s.x / rx, -s.y / ry);
            cairo_pattern_set_matrix(pattern, &m);
        } else {
            pattern = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Color& c = g.colors[i];
            cairo_pattern_add_color_stop_rgba(pattern, location(i), c.red, c.green, c.blue, c.alpha);
        }
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    }

    void drawTextLayer(cairo_t* cr, const TextLayer& t, const Rect& b) {
        TextBox box;
        box.rect = b;
        box.alignment = t.alignment == TextAlignment::natural ? TextAlignment::left : t.alignment;
        box.numberOfLines = t.wrapped ? 0 : 1;
        box.lineBreakMode = t.wrapped ? LineBreakMode::byWordWrapping : LineBreakMode::byClipping;
        box.centredVertically = false;
        drawText(cr, t.string, t.font, t.foregroundColor.value_or(Color::white()), box);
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

    // ---- views with content of their own

    void drawViewContent(cairo_t* cr, const View& view, const Rect& b) {
        if (auto* label = dynamic_cast<const Label*>(&view)) drawLabel(cr, *label);
        else if (auto* imageView = dynamic_cast<const ImageView*>(&view)) drawImageView(cr, *imageView, b);
        else if (auto* button = dynamic_cast<const Button*>(&view)) {
            if (auto bg = button->currentBackgroundImage()) drawImage(cr, *bg, b, 1);
        } else if (auto* effect = dynamic_cast<const VisualEffectView*>(&view)) drawEffect(cr, *effect, b);
        else drawControlContent(cr, view, b, time_);
    }

    void drawLabel(cairo_t* cr, const Label& label) {
        auto text = label.attributedText();
        if (!text || text->empty()) return;
        Color color = label.textColor();
        if (label.isHighlighted && label.highlightedTextColor) {
            color = *label.highlightedTextColor;
            // Plain text carries the label's colour in its runs: highlight it.
            if (!label.text() || text->string() == *label.text()) {
                TextAttributes a;
                a.foregroundColor = color;
                text->addAttributes(a, 0, text->string().size());
            }
        }
        TextBox box;
        box.rect = label.textDrawingRect(label.bounds());
        box.alignment = label.effectiveTextAlignment();
        box.direction = label.effectiveLayoutDirection();
        box.numberOfLines = label.numberOfLines();
        box.lineBreakMode = label.lineBreakMode();
        box.fontScale = label.font().pointSize > 0 ? label.effectiveFontSize() / label.font().pointSize : 1;
        box.alpha = label.isEnabled ? 1 : 0.45;
        drawText(cr, *text, label.font(), color, box);
    }

    void drawImageView(cairo_t* cr, const ImageView& view, const Rect& b) {
        const Image* image = view.currentImage() ? &*view.currentImage() : nullptr;
        if (view.isAnimating() && !view.animationImages.empty()) {
            std::size_t n = view.animationImages.size();
            double perImage = view.animationDuration > 0 ? view.animationDuration / double(n) : 1.0 / 30;
            image = &view.animationImages[std::size_t(std::floor(time_ / perImage)) % n];
        }
        if (!image) return;
        bool asTemplate = image->renderingMode() == ImageRenderingMode::alwaysTemplate;
        if (image->renderingMode() == ImageRenderingMode::automatic) {
            // System buttons draw their images in their tint colour.
            auto* button = dynamic_cast<const Button*>(view.superview());
            asTemplate = button && button->buttonType() == ButtonType::system;
        }
        std::optional<Color> tint;
        if (asTemplate) tint = view.tintColor();
        drawImage(cr, *image, contentModeRect(image->size(), b, view.contentMode()), 1, tint);
    }

    // Frosted glass: what lies beneath, blurred, under a tint of the style.
    void drawEffect(cairo_t* cr, const VisualEffectView& view, const Rect& b) {
        if (!view.effect) return;
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            // What lies beneath, from the picture drawn so far.
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            Rect device = b.applying({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
            Rect picture(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
            if (auto region = device.integral().intersection(picture)) {
                cairo_surface_flush(target);
                // A copy, since the blurred picture is painted back over its source.
                SurfacePtr behind(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(region->width()), int(region->height())));
                ContextPtr c(cairo_create(behind.get()));
                cairo_set_source_surface(c.get(), target, -region->x(), -region->y());
                cairo_paint(c.get());
                cairo_save(cr);
                appendRoundedRect(cr, b, view.layer().cornerRadius());
                cairo_clip(cr);
                paintBlurred(cr, behind.get(), Rect(0, 0, region->width(), region->height()), region->origin,
                             12 * deviceScale(cr));
                cairo_restore(cr);
            }
        }
        Color tint = Color::gray(0.11, 0.72);
        switch (*view.effect) {
            case BlurStyle::extraLight: tint = Color::gray(0.97, 0.8); break;
            case BlurStyle::light: tint = Color::gray(0.97, 0.6); break;
            case BlurStyle::dark: tint = Color::gray(0.11, 0.73); break;
            case BlurStyle::regular:
            case BlurStyle::prominent:
            case BlurStyle::systemMaterial: tint = Color::gray(0.15, 0.7); break;
            case BlurStyle::systemThinMaterial: tint = Color::gray(0.15, 0.45); break;
        }
        appendRoundedRect(cr, b, view.layer().cornerRadius());
        setColor(cr, tint);
        cairo_fill(cr);
    }

    double time_;
};

}  // namespace

bool renderInto(const View& view, double scale, Bitmap& into) {
    Rect b = view.bounds();
    double w = std::ceil(b.width() * scale - 1e-9), h = std::ceil(b.height() * scale - 1e-9);
    constexpr double largest = 16384;  // Cairo's limit for an image side
    if (!(scale > 0 && w >= 1 && h >= 1 && w <= largest && h <= largest)) {
        into = Bitmap{};
        return false;
    }
    if (into.width != int(w) || into.height != int(h)) into = Bitmap(int(w), int(h));
    else std::fill(into.pixels.begin(), into.pixels.end(), 0);
    // Cairo draws straight into the bitmap's rows.
    SurfacePtr surface(cairo_image_surface_create_for_data(into.pixels.data(), CAIRO_FORMAT_ARGB32, into.width,
                                                           into.height, into.width * 4));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    Renderer(dispatch::now()).drawLayer(cr.get(), view.layer(), &view, true);
    cr.reset();
    cairo_surface_flush(surface.get());
    return true;
}

Bitmap render(const View& view, double scale) {
    Bitmap bitmap;
    renderInto(view, scale, bitmap);
    return bitmap;
}

std::optional<std::vector<std::uint8_t>> screenshot(View& view) {
    view.layoutIfNeeded();
    return encodePNG(render(view, Screen::main().scale()));
}

bool writeScreenshot(View& view, const std::filesystem::path& file) {
    auto png = screenshot(view);
    return png && foundation::writeFileAtomically(file, *png);
}

void installDrawingTextMetrics() { setTextMeasurer(makePangoMeasurer()); }

}  // namespace ui
