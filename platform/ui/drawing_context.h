// The drawing context that views and layers draw themselves into: paths
// (filled and stroked), rectangles, text and images in the drawer's own
// bounds space, with a state stack for transforms and clips. The renderer
// makes one per picture and hands it to each view's and layer's `draw`.
//
// Drawing reads the program's clock through `time()`; reading it tells the
// window that the picture moves with time, so it keeps redrawing while that
// drawing is on screen (a spinner, an animated image, a caret). Drawing that
// does not read it is redrawn only when something is marked as changed.
//
// Cairo does the work; its header stays out of this one.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/path.h"
#include "platform/ui/text.h"

typedef struct _cairo cairo_t;

namespace ui {

enum class LayoutDirection;
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    std::vector<double> dashPattern;  // lengths on, off, on, ...; empty: solid
    // The part of the path's length stroked, as fractions (a progress arc).
    double strokeStart = 0;
    double strokeEnd = 1;
};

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

class DrawingContext {
public:
    // Draws through `cr` (owned by the caller) at clock time `time`.
    DrawingContext(cairo_t* cr, double time) : cr_(cr), time_(time) {}
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // The clock time the picture shows; reading it marks the picture as
    // moving with time.
    double time() {
        movesWithTime_ = true;
        return time_;
    }
    bool movesWithTime() const { return movesWithTime_; }
    // For the renderer: the time a part of the picture shows (replicas run
    // behind each other), and a note that what it draws is animated.
    void setTime(double time) { time_ = time; }
    void noteMovesWithTime() { movesWithTime_ = true; }

    void saveState();
    void restoreState();
    void concat(const AffineTransform& transform);
    // Narrows the clip until the matching restoreState.
    void clip(const Path& path, FillRule rule = FillRule::nonZero);
    void clipToRect(const Rect& rect);

    void fillRect(const Rect& rect, const Color& color);
    void fillPath(const Path& path, const Color& color, FillRule rule = FillRule::nonZero);
    void strokePath(const Path& path, const Color& color, const StrokeStyle& style = {});
    // The image stretched over `rect`; a tint takes the place of its colours,
    // keeping its shape (template images). False when it has nothing to draw.
    bool drawImage(const Image& image, const Rect& rect, double alpha = 1, const std::optional<Color>& tint = std::nullopt);
    // Runs without a font use `font`, without a colour `color`.
    void drawText(const AttributedString& text, const Font& font, const Color& color, const TextBox& box);

    // The Cairo context, for the drawing sources of the ui area.
    cairo_t* cairo() const { return cr_; }

private:
    cairo_t* cr_;
    double time_;
    bool movesWithTime_ = false;
};

}  // namespace ui
