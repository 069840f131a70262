// How the built-in views with content of their own draw it: labels, image
// views, a button's background image and the frosted glass.
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/cairo_support.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/visual_effect_view.h"

namespace ui {

using namespace drawing;

namespace {

// Where and how a label's text is drawn.
TextBox labelTextBox(const Label& label) {
    TextBox box;
    box.rect = label.textDrawingRect(label.bounds());
    box.alignment = label.effectiveTextAlignment();
    box.direction = label.effectiveLayoutDirection();
    box.numberOfLines = label.numberOfLines();
    box.lineBreakMode = label.lineBreakMode();
    box.fontScale = label.font().pointSize > 0 ? label.effectiveFontSize() / label.font().pointSize : 1;
    box.alpha = label.isEnabled ? 1 : 0.45;
    return box;
}

}  // namespace

DrawnLines drawnLines(const Label& label) {
    auto text = label.attributedText();
    if (!text) return {};
    return drawing::drawnLines(*text, label.font(), labelTextBox(label));
}

void Label::draw(DrawingContext& context, const Rect&) const {
    const Label& label = *this;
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
    drawText(context, *text, label.font(), color, labelTextBox(label));
}

void ImageView::draw(DrawingContext& context, const Rect& b) const {
    const ImageView& view = *this;
    const Image* image = view.currentImage() ? &*view.currentImage() : nullptr;
    if (view.isAnimating() && !view.animationImages.empty()) {
        std::size_t n = view.animationImages.size();
        double perImage = view.animationDuration > 0 ? view.animationDuration / double(n) : 1.0 / 30;
        image = &view.animationImages[std::size_t(std::floor(context.time() / perImage)) % n];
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
    drawImage(context, *image, contentModeRect(image->size(), b, view.contentMode()), 1, tint);
}

void VisualEffectView::draw(DrawingContext& context, const Rect& b) const {
    const VisualEffectView& view = *this;
    if (!view.effect) return;
    // The frosted glass reads back the picture drawn beneath it, which the
    // drawing context does not offer: that part works on Cairo directly.
    cairo_t* cr = context.cairo();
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
            appendPath(cr, Path::roundedRect(b, view.layer().cornerRadius()));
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
        case BlurStyle::systemUltraThinMaterial: tint = Color::gray(0.15, 0.25); break;
    }
    context.fillPath(Path::roundedRect(b, view.layer().cornerRadius()), tint);
}

void Button::draw(DrawingContext& context, const Rect& b) const {
    if (auto background = currentBackgroundImage()) drawImage(context, *background, b);
}

}  // namespace ui
