// Reads of what a view shows now: its model geometry moved by any running
// animation, at the program's clock time. The timeline's parts follow each
// other's animated frames with these while a trim change animates.
#pragma once

#include "platform/ui/view.h"

namespace quorin {

ui::Rect presentationFrame(const ui::View& view);
ui::Rect presentationBounds(const ui::View& view);

}  // namespace quorin
