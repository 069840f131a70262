#include "platform/ui/window_display.h"

#include "platform/ui/view.h"

namespace ui {

void WindowDisplay::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    valid_ = false;
}

bool WindowDisplay::tick(View& root) {
    // Layout first: a view that moves marks itself.
    root.layoutIfNeeded();
    if (valid_ && drawn_ == &root && !movesWithTime_ && !root.needsDisplay()) return false;
    // Marks made while drawing (none are expected) stay for the next tick.
    root.layer().clearNeedsDisplay();
    renderInto(root, scale_, picture_, &movesWithTime_);
    drawnScale_ = scale_;
    drawn_ = &root;
    valid_ = true;
    return true;
}

}  // namespace ui
