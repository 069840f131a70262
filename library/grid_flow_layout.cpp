#include "library/grid_flow_layout.h"

#include "platform/ui/collection_view.h"

namespace quorin {

std::optional<std::vector<ui::LayoutAttributes>> GridFlowLayout::layoutAttributesForElements(const ui::Rect& rect) const {
    auto elements = ui::FlowLayout::layoutAttributesForElements(rect);
    if (elements)
        for (auto& attributes : *elements) leadLoneLastItem(attributes);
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
