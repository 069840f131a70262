/*
 * Passes image and text drawing on to the Cairo-based functions in ui::drawing, giving them the
 * context's own Cairo handle, so callers work with the context and plain value types alone.
 */
#include "platform/ui/drawing_context.h"

#include "platform/ui/cairo_support.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/text_drawing.h"

namespace ui {

bool drawImage(DrawingContext& context, const Image& image, const Rect& rect, double alpha,
               const std::optional<Color>& tint) {
    return drawing::drawImage(context.cairo(), image, rect, alpha, tint);
}

void drawText(DrawingContext& context, const AttributedString& text, const Font& font, const Color& color,
              const TextBox& box) {
    drawing::drawText(context.cairo(), text, font, color, box);
}

}  // namespace ui
