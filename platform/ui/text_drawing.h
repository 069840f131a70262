// Text with Pango, for the drawing sources of this folder (it brings Cairo's
// header along): laying out and drawing attributed text into a rectangle,
// and the text measurer backed by the same fonts.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/ui/drawing_context.h"
#include "platform/ui/text.h"
#include "platform/ui/view.h"

namespace ui::drawing {

// Draws `text` (runs without a font use `font`, without a colour `color`)
// into the box; attachments are drawn as images in line with the text.
void drawText(cairo_t* cr, const AttributedString& text, const Font& font, const Color& color, const TextBox& box);

// The lines drawText makes of `text` in the box and how many it shows.
DrawnLines drawnLines(const AttributedString& text, const Font& font, const TextBox& box);

std::shared_ptr<const TextMeasurer> makePangoMeasurer();

}  // namespace ui::drawing
