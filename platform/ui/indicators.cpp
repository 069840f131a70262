/*
 * Implements a progress bar and a spinner. ProgressView stores a fraction and derives the fill's
 * frame from it in placeFill, after a progress change and at layout. ActivityIndicatorView moves
 * its hidden state and one endless layer animation together with animating_.
 */
#include "platform/ui/indicators.h"

#include <algorithm>

#include "platform/ui/animation.h"

namespace ui {

ProgressView::ProgressView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::systemGray().withAlpha(0.3));
    fill_ = make<View>();
    fill_->setBackgroundColor(tintColor());
    addSubview(fill_);
    placeFill();
}

void ProgressView::setProgress(float progress, bool animated) {
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    // The frame changes inside the block, so that it animates; progress() already returns the new
    // value.
    if (animated) animate(0.25, [this] { placeFill(); });
    else placeFill();
}

void ProgressView::placeFill() {
    Rect b = bounds();
    double w = b.width() * progress_;
    bool rtl = effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    // Right to left, the fill grows from the far edge: 0.25 of a width of 200 is 50 wide at x 150.
    fill_->setFrame({rtl ? b.maxX() - w : b.minX(), b.minY(), w, b.height()});
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, defaultHeight}; }

void ProgressView::layoutSubviews() {
    View::layoutSubviews();
    placeFill();
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : View(Rect{}), style_(style) {
    // Depends on style_, which the initialiser list has already set.
    Size s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While spinning, the choice waits for stopAnimating().
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    Animation spin;
    spin.keyPath = "transform.rotation.z";
    // One full turn in radians, so each repeat starts where the last ended.
    spin.toValue = 6.283185307179586;
    spin.duration = 1;
    spin.cumulative = true;
    spin.repeatCount = Animation::repeatForever;
    layer().addAnimation(spin, "spin");
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer().removeAnimation("spin");
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    return style_ == ActivityIndicatorStyle::large ? Size{37, 37} : Size{20, 20};
}

}  // namespace ui
