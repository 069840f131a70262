#include "library/grid_flow_layout.h"

#include <algorithm>

#include "platform/ui/collection_view.h"

namespace quorin {

std::optional<std::vector<ui::LayoutAttributes>> GridFlowLayout::layoutAttributesForElements(const ui::Rect& rect) const {
    // A lone last item moves sideways within its line: the flow layout is
    // asked for the whole width of the rows, so that an item centred outside
    // `rect` and moved into it is found (a tap on it, a narrow redraw), and
    // one moved out of it is left out.
    const ui::Rect r = rect.standardized();
    const double left = std::min(r.minX(), 0.0);
    const double right = std::max(r.maxX(), collectionViewContentSize().width);
    auto elements = ui::FlowLayout::layoutAttributesForElements({left, r.minY(), right - left, r.height()});
    if (!elements) return elements;
    for (auto& attributes : *elements) leadLoneLastItem(attributes);
    std::erase_if(*elements, [&r](const ui::LayoutAttributes& a) { return !a.frame.intersects(r); });
    return elements;
}

std::optional<ui::LayoutAttributes> GridFlowLayout::layoutAttributesForItem(ui::IndexPath indexPath) const {
    auto attributes = ui::FlowLayout::layoutAttributesForItem(indexPath);
    if (attributes) leadLoneLastItem(*attributes);
    return attributes;
}

void GridFlowLayout::leadLoneLastItem(ui::LayoutAttributes& attributes) const {
    auto* view = collectionView();
    if (!view || scrollDirection() != ui::ScrollDirection::vertical) return;
    if (attributes.category != ui::ElementCategory::cell) return;
    const ui::IndexPath path = attributes.indexPath;
    if (path.item != view->numberOfItemsInSection(path.section) - 1) return;
    if (path.item > 0) {
        auto before = ui::FlowLayout::layoutAttributesForItem({path.section, path.item - 1});
        if (before && before->frame.minY() == attributes.frame.minY()) return;  // not alone
    }
    const ui::EdgeInsets inset = sectionInset();
    const double room = view->bounds().width() - inset.left - inset.right;
    if (2 * attributes.frame.width() > room) return;  // one column: centred as any line
    attributes.frame.origin.x = inset.left;
}

}  // namespace quorin
