// The drawing context that views and layers draw themselves into is the
// platform's one graphics context (paths, rectangles, images, a state stack
// for transforms and clips, the clock time of the picture). The renderer
// makes one over its Cairo context and hands it to each view's and layer's
// `draw`; text and the view tree's images are drawn by the free functions
// here. Drawing that does not read the context's `time()` is redrawn only
// when something is marked as changed.
//
// Cairo does the work; its header stays out of this one.
#pragma once

#include <optional>
#include <vector>

#include "platform/imageio/graphics_context.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/path.h"
#include "platform/ui/text.h"

namespace ui {

enum class LayoutDirection;

using DrawingContext = imageio::GraphicsContext;

using imageio::StrokeStyle;

// Where and how a text is set.
struct TextBox {
    Rect rect;
    TextAlignment alignment = TextAlignment::left;  // natural is resolved by the caller
    LayoutDirection direction{};                    // left to right
    int numberOfLines = 1;                          // 0: as many as fit
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
    bool centredVertically = true;  // else from the top
    double fontScale = 1;           // shrinking to fit the width
    double alpha = 1;
};

// The image stretched over `rect`; a tint takes the place of its colours,
// keeping its shape (template images). False when it has nothing to draw.
bool drawImage(DrawingContext& context, const Image& image, const Rect& rect, double alpha = 1,
               const std::optional<Color>& tint = std::nullopt);
// Runs without a font use `font`, without a colour `color`.
void drawText(DrawingContext& context, const AttributedString& text, const Font& font, const Color& color,
              const TextBox& box);

}  // namespace ui
