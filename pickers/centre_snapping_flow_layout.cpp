/*
 * Places the items of a horizontal strip and picks the offset at which a scroll comes to rest.
 * prepare() rebuilds item size and insets from ownItemSize_, so the whole-item mode can resize
 * items without losing the size it started from. targetContentOffset() then works on the cell
 * positions that result.
 */
#include "pickers/centre_snapping_flow_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin {

CentreSnappingFlowLayout::CentreSnappingFlowLayout(ui::Size itemSize, double lineSpacing, ui::EdgeInsets sectionInset)
    : ownItemSize_(itemSize) {
    setScrollDirection(ui::ScrollDirection::horizontal);
    setMinimumLineSpacing(lineSpacing);
    setMinimumInteritemSpacing(0);
    setSectionInset(sectionInset);
    setItemSize(itemSize);
}

void CentreSnappingFlowLayout::prepare() {
    FlowLayout::prepare();
    ui::CollectionView* cv = collectionView();
    if (!cv) return;
    // fitWholeItems may have resized the items in the pass before; without this reset the insets
    // below would start from that result.
    setItemSize(ownItemSize_);
    ui::EdgeInsets inset = sectionInset();
    // A 375-wide strip with 35-wide items gets 170 on both sides.
    inset.left = inset.right = (cv->bounds().width() - itemSize().width) / 2;
    setSectionInset(inset);
    // Comes last, since it replaces the insets just set.
    if (wholeItems_) fitWholeItems(cv->bounds().width(), minimumLineSpacing());
}

void CentreSnappingFlowLayout::showWholeItems(ui::Size itemSize, FittingRow fittingRow) {
    wholeItems_ = true;
    fittingRow_ = fittingRow;
    ownItemSize_ = itemSize;
    invalidateLayout();
}

void CentreSnappingFlowLayout::fitWholeItems(double stripWidth, double spacing) {
    ui::CollectionView* cv = collectionView();
    const int count = cv && cv->numberOfSections() > 0 ? cv->numberOfItemsInSection(0) : 0;
    if (count <= 0 || stripWidth <= 0) return;
    const double width = ownItemSize_.width;
    ui::EdgeInsets inset = sectionInset();
    const double row = count * width + (count - 1) * spacing;
    if (row <= stripWidth && fittingRow_ == FittingRow::staysStill) {
        inset.left = inset.right = (stripWidth - row) / 2;
    } else {
        // Solves n * width + (n - 1) * spacing = stripWidth for n, then takes the nearest odd
        // count: for strip 375, width 50 and spacing 5, 380 / 55 is about 6.9, which gives 7 items
        // of about 49.29 each.
        const double across = (stripWidth + spacing) / (width + spacing);
        const int odd = std::max(1, 2 * int(std::lround((across - 1) / 2)) + 1);
        setItemSize({(stripWidth - (odd - 1) * spacing) / odd, ownItemSize_.height});
        inset.left = inset.right = (stripWidth - itemSize().width) / 2;
    }
    setSectionInset(inset);
}

ui::Point CentreSnappingFlowLayout::targetContentOffset(ui::Point proposed, ui::Point) const {
    ui::CollectionView* cv = collectionView();
    // Nothing to snap to: the scroll rests where it was heading.
    if (!cv) return proposed;
    ui::Size size = cv->bounds().size;
    auto attributes = FlowLayout::layoutAttributesForElements({proposed.x, 0, size.width, size.height});
    if (!attributes) return proposed;
    double centre = proposed.x + size.width / 2;
    const ui::LayoutAttributes* nearest = nullptr;
    double adjustment = std::numeric_limits<double>::max();
    for (const auto& a : *attributes) {
        double d = a.center().x - centre;
        // The strict comparison keeps the first of two equally near items.
        if (std::abs(d) < std::abs(adjustment)) {
            adjustment = d;
            nearest = &a;
        }
    }
    if (!nearest) return proposed;
    // From the item's centre rather than as proposed + adjustment, which
    // would carry the proposal's rounding into the resting offset.
    return {nearest->center().x - size.width / 2, proposed.y};
}

}  // namespace quorin
