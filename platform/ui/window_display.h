// A window's picture kept from one frame to the next, for a host that shows
// it (the SDL window, a benchmark). A tick lays the tree out and redraws the
// whole tree only when something in it was marked as changed since the
// last drawing, or when what it showed moves with the clock (running
// animations, a spinner); otherwise the picture stays as it was and the
// tick costs next to nothing.
#pragma once

#include "platform/ui/renderer.h"

namespace ui {

class View;

class WindowDisplay {
public:
    // `scale` pixels per point.
    explicit WindowDisplay(double scale = 1) : scale_(scale) {}

    // One frame of `root` (a window, or any view drawn as the root of a
    // picture): true when the picture was drawn again.
    bool tick(View& root);
    // Makes the next tick draw whatever is marked (a new surface to show on).
    void invalidate() { valid_ = false; }

    double scale() const { return scale_; }
    // A new scale draws anew at the next tick.
    void setScale(double scale);
    // What the last drawing left, at its scale; empty before the
    // first or when the root cannot be drawn. A picture held elsewhere keeps
    // what it shows: the next drawing goes into new memory then.
    imageio::Image picture() const { return picture_ ? imageio::Image(picture_, drawnScale_) : imageio::Image(); }

private:
    std::shared_ptr<imageio::Bitmap> picture_;
    double scale_;
    double drawnScale_ = 1;  // the picture's
    const View* drawn_ = nullptr;  // the root the picture shows
    bool valid_ = false;
    bool movesWithTime_ = false;
};

}  // namespace ui
