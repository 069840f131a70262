// The preview's guide overlays (the composition grid and the aspect-ratio
// frame): image views that draw only on the part of the preview nothing
// else covers, so their lines never run through the tool bar, an opened
// panel or card, or a control's text.
#pragma once

#include <vector>

#include "platform/ui/image_view.h"

namespace quorin {

class GridOverlayView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;

    // The rectangles of this view, in its own coordinates, that no visible
    // view drawn after it covers (disjoint, in no particular order).
    std::vector<ui::Rect> uncoveredArea() const;

    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;
};

}  // namespace quorin
