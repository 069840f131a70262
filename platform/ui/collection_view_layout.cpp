/*
 * Gives the answers of a layout that places nothing, and runs prepare lazily: invalidateLayout
 * sets a mark, and prepareIfNeeded clears it and prepares.
 */
#include "platform/ui/collection_view_layout.h"

#include "platform/ui/collection_view.h"

namespace ui {

CollectionViewLayout::~CollectionViewLayout() = default;

std::optional<std::vector<LayoutAttributes>> CollectionViewLayout::layoutAttributesForElements(const Rect&) const {
    return std::nullopt;
}

std::optional<LayoutAttributes> CollectionViewLayout::layoutAttributesForItem(IndexPath) const { return std::nullopt; }

std::optional<LayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryView(const std::string&,
                                                                                           IndexPath) const {
    return std::nullopt;
}

Point CollectionViewLayout::targetContentOffset(Point proposed, Point) const { return proposed; }

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect&) const { return false; }

void CollectionViewLayout::invalidateLayout() {
    needsPrepare_ = true;
    // An invalidation made inside prepare still sets the mark but asks for no layout pass.
    if (collectionView_ && !preparing_) collectionView_->setNeedsLayout();
}

void CollectionViewLayout::prepareIfNeeded() {
    if (!needsPrepare_ || preparing_) return;
    // Cleared before prepare runs, so a mark set during it survives and the next call prepares
    // again.
    needsPrepare_ = false;
    preparing_ = true;
    prepare();
    preparing_ = false;
}

}  // namespace ui
