/*
 * Keeps a label's drawing area, natural size and wrapping width in step with its four insets.
 */
#include "app/core/padding_label.h"

namespace quorin {

// Takes a member pointer, as in `setInset(&PaddingLabel::leftInset, 8)`; assigning the field
// directly skips the three updates.
void PaddingLabel::setInset(double PaddingLabel::*inset, double value) {
    this->*inset = value;
    followWidth();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

ui::Rect PaddingLabel::textDrawingRect(const ui::Rect& r) const {
    return {r.x() + leftInset, r.y() + topInset, r.width() - (leftInset + rightInset), r.height() - (topInset + bottomInset)};
}

ui::Size PaddingLabel::intrinsicContentSize() const {
    ui::Size s = ui::Label::intrinsicContentSize();
    return {s.width + leftInset + rightInset, s.height + topInset + bottomInset};
}

void PaddingLabel::setBounds(const ui::Rect& bounds) {
    ui::Label::setBounds(bounds);
    followWidth();
}

void PaddingLabel::setFrame(const ui::Rect& frame) {
    ui::Label::setFrame(frame);
    followWidth();
}

// Width 100 with side insets of 8 wraps at 84.
void PaddingLabel::followWidth() { setPreferredMaxLayoutWidth(bounds().width() - (leftInset + rightInset)); }

}  // namespace quorin
