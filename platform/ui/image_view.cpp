/*
 * Keeps an image view's pictures and flags, and requests a redraw or a new layout when they
 * change. Size follows image_ alone, so highlighting and animation ask only for drawing.
 */
#include "platform/ui/image_view.h"

namespace ui {

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(std::optional<Image> image) : ImageView(Rect{}) {
    // Read the size before the image is moved away below.
    if (image) setFrame({0, 0, image->size().width, image->size().height});
    image_ = std::move(image);
}

void ImageView::setImage(std::optional<Image> image) {
    if (!image && !image_) return;  // none before and after: nothing to draw again
    // Taken before the move, which replaces the old image and its size.
    const Size before = intrinsicContentSize();
    image_ = std::move(image);
    // A picture of the size shown before leaves the layout as it was.
    if (intrinsicContentSize() == before) setNeedsDisplay();
    else invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(std::optional<Image> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

const std::optional<Image>& ImageView::currentImage() const {
    // A highlighted view without a highlighted image still shows the normal one.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

void ImageView::startAnimating() {
    // Without images there is nothing to cycle through, so isAnimating() stays false.
    if (animationImages.empty()) return;
    animating_ = true;
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const {
    if (!image_) return {noIntrinsicMetric, noIntrinsicMetric};
    return image_->size();
}

// Ignores the size offered; without an image the view keeps its present size.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : bounds().size; }

}  // namespace ui
