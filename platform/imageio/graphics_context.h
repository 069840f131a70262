// Drawing contexts: bitmap contexts and image contexts, standing where the
// device platform had its 2D drawing contexts. Backed by Cairo (kept out of
// this header).
//
// Two conventions, as on the original platform:
// - a bitmap context measures in pixels with y growing upward from the
//   bottom-left corner;
// - an image context measures in points (scale pixels each) with y growing
//   downward from the top-left corner.
// Either way drawImage puts a picture upright in the rectangle it is given,
// applying the image's orientation. Text, shadows and pattern fills are left
// out (the ui area draws text and its own images as free functions over this
// context).
//
// The same context serves the view renderer (drawing::contextOver): views
// draw into it in their bounds space. Drawing reads the program's clock
// through `time()`; reading it tells the window that the picture moves with
// time, so it keeps redrawing while that drawing is on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/path.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"

typedef struct _cairo cairo_t;

namespace pix {
class PixelBuffer;
}

namespace imageio {

using graphics::Color;
using graphics::FillRule;
using graphics::LineCap;
using graphics::LineJoin;

struct Gradient {
    struct Stop {
        double location;  // 0...1
        Color color;
    };
    std::vector<Stop> stops;
};

struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    std::vector<double> dashPattern;  // lengths on, off, on, ...; empty: solid
    // The part of the path's length stroked, as fractions (a progress arc).
    double strokeStart = 0;
    double strokeEnd = 1;
};

enum class BlendMode {
    normal,  // source over
    copy,
    clear,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    sourceIn,
    sourceAtop,
    destinationIn,
    destinationOut,
    plusLighter,
};


class GraphicsContext {
public:
    // A cleared (transparent) bitmap of width x height pixels; y up.
    static std::unique_ptr<GraphicsContext> makeBitmap(int width, int height);
    // An image context of `size` points at `scale` pixels a point, cleared
    // to transparent (or black when opaque); y down. None for an empty size.
    static std::unique_ptr<GraphicsContext> makeImageContext(Size size, bool opaque, double scale);
    // Draws into a pixel buffer (BGRA, RGBA or 32-bit ARGB), over what it
    // holds; y up as a bitmap context. The buffer holds the drawing after
    // flush() or when the context goes. None for another format.
    static std::unique_ptr<GraphicsContext> makeOverPixelBuffer(pix::PixelBuffer& buffer);

    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    // The drawable area in the context's own units.
    Size size() const;

    void saveState();
    void restoreState();

    // Transform calls act on what is drawn after them, in user space.
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    // The user-space transform built by the calls above.
    AffineTransform userTransform() const;

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setInterpolationHigh(bool high);

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    // Makes the rectangle transparent.
    void clearRect(const Rect& r);
    // Fills by the path's own fill rule.
    void fillPath(const Path& path);
    void strokePath(const Path& path);
    // Narrows the clip to the inside of the path, by its fill rule or an
    // even-odd `rule` (kept until restoreState).
    void clip(const Path& path, FillRule rule = FillRule::nonZero);
    void clipToRect(const Rect& r);

    // Drawing in a given colour, leaving the fill and stroke colours and the
    // line settings as they were. Either the caller's or the path's own
    // even-odd rule makes holes.
    void fillRect(const Rect& r, const Color& color);
    void fillPath(const Path& path, const Color& color, FillRule rule = FillRule::nonZero);
    void strokePath(const Path& path, const Color& color, const StrokeStyle& style = {});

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

    // The Cairo context, for the platform's own drawing sources.
    cairo_t* cairo() const;

    // A linear gradient between two points across the clip area; beyond the
    // ends the area stays untouched unless `extend`.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extend = false);
    // A radial gradient across the clip area: location 0 at `centre`, 1 on
    // the ellipse of those radii round it, its last colour beyond.
    void drawRadialGradient(const Gradient& gradient, Point centre, double radiusX, double radiusY);
    // A conic gradient across the clip area, sweeping round `centre` from
    // location 0 at `startAngle` (radians, towards positive y first) to 1
    // after a full turn.
    void drawConicGradient(const Gradient& gradient, Point centre, double startAngle);

    // Draws the image upright (its orientation applied), stretched into `r`.
    void drawImage(const Image& image, const Rect& r);

    // What has been drawn, as an image of the context's scale; none when
    // the pixels cannot be copied.
    std::optional<Image> makeImage() const;
    // The same without a copy; the context can draw no more afterwards
    // (none for a context over a pixel buffer).
    std::optional<Image> takeImage();
    // Writes the drawing into the pixel buffer now (makeOverPixelBuffer).
    void flush();

    struct State;

private:
    explicit GraphicsContext(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
    double time_ = 0;
    bool movesWithTime_ = false;
};

}  // namespace imageio
