// GridFlowLayout: the library grid's flow layout. The flow layout centres a
// line that holds one item; in a grid of several columns that puts a lone
// last picture (or the only one) in the middle of the row, out of reading
// order. Here it sits in the first column instead, as the section's last
// line of several items does.
#pragma once

#include "platform/ui/flow_layout.h"

namespace quorin {

class GridFlowLayout : public ui::FlowLayout {
public:
    std::optional<std::vector<ui::LayoutAttributes>> layoutAttributesForElements(const ui::Rect& rect) const override;
    std::optional<ui::LayoutAttributes> layoutAttributesForItem(ui::IndexPath indexPath) const override;

private:
    // Moves a section's last item to the leading edge when it is alone on
    // its line and the line has room for more.
    void leadLoneLastItem(ui::LayoutAttributes& attributes) const;
};

}  // namespace quorin
