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
    // What the last drawing left; empty before the first or when the root
    // cannot be drawn.
    const Bitmap& picture() const { return picture_; }
    Bitmap& picture() { return picture_; }

private:
    Bitmap picture_;
    double scale_;
    const View* drawn_ = nullptr;  // the root the picture shows
    bool valid_ = false;
    bool movesWithTime_ = false;
};

}  // namespace ui
