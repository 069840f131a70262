// The look of the value controls and indicators (switch, slider, segmented
// control, page control, activity indicator, text field), for the renderer
// of this folder (it brings Cairo's header along).
#pragma once

#include <cairo.h>

#include "platform/ui/view.h"

namespace ui::drawing {

// Draws the view's own content when it is one of those controls, in its
// bounds `b`; `time` moves the activity indicator and the text caret.
void drawControlContent(cairo_t* cr, const View& view, const Rect& b, double time);

}  // namespace ui::drawing
