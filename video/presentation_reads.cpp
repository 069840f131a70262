/*
 * Samples a layer's animated state at the dispatch clock's current time, not the values it will
 * settle on.
 */
#include "video/presentation_reads.h"

#include "platform/dispatch/clock.h"
#include "platform/ui/presentation.h"

namespace quorin {

ui::Rect presentationFrame(const ui::View& view) {
    ui::Presentation p = ui::presentation(view.layer(), dispatch::now());
    ui::Size size = p.bounds.size;
    // The position locates the anchor point: at x 100 with anchor 0.5 and width 40, the left edge
    // is 80.
    return {p.position.x - p.anchorPoint.x * size.width, p.position.y - p.anchorPoint.y * size.height, size.width,
            size.height};
}

ui::Rect presentationBounds(const ui::View& view) { return ui::presentation(view.layer(), dispatch::now()).bounds; }

}  // namespace quorin
