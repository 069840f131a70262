/*
 * Places reusable views from layout attributes and keeps a cell's subviews stacked: background at
 * the back, selected background above it, content in front. Changes of selection, of highlight and
 * of the selected background view all end in one routine, which adds or removes that view to match
 * the two flags. It is therefore in the cell only while at least one flag is set.
 */
#include "platform/ui/collection_view_cell.h"

namespace ui {

namespace {
constexpr unsigned fill = Autoresizing::flexibleWidth | Autoresizing::flexibleHeight;
}

CollectionReusableView::CollectionReusableView() : CollectionReusableView(Rect{}) {}

CollectionReusableView::CollectionReusableView(const Rect& frame) : View(frame) {}

void CollectionReusableView::applyLayoutAttributes(const LayoutAttributes& attributes) {
    setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.hidden);
    layer().setZPosition(attributes.zIndex);
}

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame), contentView_(make<View>(Rect{{0, 0}, frame.standardized().size})) {
    contentView_->setAutoresizingMask(fill);
    contentView_->setBackgroundColor(Color::clear());
    addSubview(contentView_);
}

void CollectionViewCell::placeBackground(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view) return;
    // Sized here first, because the mask only follows later changes of the cell's bounds.
    view->setFrame(bounds());
    view->setAutoresizingMask(fill);
    insertSubview(view, index);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    placeBackground(backgroundView_, 0);
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    showSelectedBackground();
}

void CollectionViewCell::showSelectedBackground() {
    if (!selectedBackgroundView_) return;
    bool shown = selected_ || highlighted_;
    // Index 1 lands just above a background at 0; without a background, 0 is still below the
    // content. A view already in place stays put, as when a highlighted cell becomes selected.
    if (shown && !selectedBackgroundView_->superview()) placeBackground(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    if (!shown) selectedBackgroundView_->removeFromSuperview();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    showSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    showSelectedBackground();
}

void CollectionViewCell::prepareForReuse() {
    // Goes through the virtual setters, so a subclass's own selected and highlighted looks are
    // reset too.
    setSelected(false);
    setHighlighted(false);
}

}  // namespace ui
