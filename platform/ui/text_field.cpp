/*
 * Keeps the text, placeholder, side views and editing state of a text field, and works out where
 * its parts go. Typing and deleting pass through replace, which asks the delegate, stores the
 * result with setText and reports the change. becomeFirstResponder and resignFirstResponder switch
 * the editing flag, on which edits and the visibility of side views depend, so both request a new
 * layout.
 */
#include "platform/ui/text_field.h"

#include <algorithm>
#include <cmath>

namespace ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

TextField::TextField() : TextField(Rect{}) {}

TextField::TextField(const Rect& frame) : Control(frame) { setOpaque(false); }

// Sets the text directly: it works without editing, does not ask the delegate and sends no
// editingChanged. replace adds those steps.
void TextField::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    placeholder_ = std::move(placeholder);
    // Both forms of the placeholder are kept in step. Setting the plain one drops earlier
    // attributes; setting the attributed one copies its string back.
    attributedPlaceholder_ = placeholder_ ? std::optional<AttributedString>(AttributedString(*placeholder_)) : std::nullopt;
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    placeholder_ = attributedPlaceholder_ ? std::optional<std::string>(attributedPlaceholder_->string()) : std::nullopt;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setFont(Font font) {
    font_ = std::move(font);
    invalidateIntrinsicContentSize();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    // The old view must leave before the pointer is overwritten, or it would stay behind as a
    // subview.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::visible(const View* view, TextFieldViewMode mode) const {
    if (!view) return false;
    switch (mode) {
        case TextFieldViewMode::never: return false;
        case TextFieldViewMode::whileEditing: return editing_;
        case TextFieldViewMode::unlessEditing: return !editing_;
        case TextFieldViewMode::always: return true;
    }
    return false;
}

Rect TextField::leftViewRect(const Rect& bounds) const {
    if (!leftView_) return {};
    // The view keeps its own size and is only moved: one 20 high in a field of 40 sits 10 down.
    Size s = leftView_->frame().size;
    return {bounds.minX(), bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRect(const Rect& bounds) const {
    if (!rightView_) return {};
    Size s = rightView_->frame().size;
    return {bounds.maxX() - s.width, bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::clearButtonRect(const Rect& bounds) const {
    constexpr double side = 19;
    // Measured from the right view when that is visible, else from the inset. If the right view
    // starts at 170, the button starts at 170 - 19 - 5 = 146, leaving a gap of 5.
    double right = isRightViewVisible() ? rightViewRect(bounds).minX() : bounds.maxX() - horizontalInset();
    return {right - side - 5, bounds.minY() + (bounds.height() - side) / 2, side, side};
}

Rect TextField::textRect(const Rect& bounds) const {
    double x0 = bounds.minX() + horizontalInset();
    if (isLeftViewVisible()) x0 = std::max(x0, leftViewRect(bounds).maxX());
    double x1 = bounds.maxX() - horizontalInset();
    if (isRightViewVisible()) x1 = std::min(x1, rightViewRect(bounds).minX());
    // Side views that meet or overlap give a width of zero, never a negative one.
    return {x0, bounds.minY(), std::max(0.0, x1 - x0), bounds.height()};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!isLeftViewVisible());
        leftView_->setFrame(leftViewRect(b));
    }
    if (rightView_) {
        rightView_->setHidden(!isRightViewVisible());
        rightView_->setFrame(rightViewRect(b));
    }
}

Size TextField::intrinsicContentSize() const {
    double textWidth = text_ ? measureText(*text_, font_, {}).width : 0;
    double extra = 2 * horizontalInset();
    // A side view counts whenever its mode can show it, even while it is hidden, so the size does
    // not jump as editing starts or ends.
    if (leftView_ && leftViewMode != TextFieldViewMode::never) extra += leftView_->frame().width();
    if (rightView_ && rightViewMode != TextFieldViewMode::never) extra += rightView_->frame().width();
    // A line height of 20.4 gives 21, or 35 with the rounded border.
    double height = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::roundedRect ? 14 : 0);
    return {std::ceil(textWidth + extra), height};
}

Size TextField::sizeThatFits(Size) const { return intrinsicContentSize(); }

bool TextField::becomeFirstResponder() {
    if (editing_) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto* d = delegate.get(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    // Set after the delegate and the base class have both agreed, and before anyone is notified,
    // so handlers already see the field as editing.
    editing_ = true;
    // Written straight to text_, so neither shouldChangeCharacters nor editingChanged is involved.
    if (clearsOnBeginEditing) text_ = std::string();
    if (auto* d = delegate.get()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    setNeedsLayout();
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return Control::resignFirstResponder();
    // A refusal here or from the base class leaves the field editing, with nothing sent.
    if (auto* d = delegate.get(); d && !d->textFieldShouldEndEditing(*this)) return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    sendActions(ControlEvent::editingDidEnd);
    if (auto* d = delegate.get()) d->textFieldDidEndEditing(*this);
    setNeedsLayout();
    setNeedsDisplay();
    return true;
}

void TextField::replace(std::size_t location, std::size_t length, const std::string& replacement) {
    if (!editing_) return;
    std::string current = text_.value_or("");
    // Offsets are bytes, clamped to the text: for "abc", location 5 and length 2 become 3 and 0,
    // which appends. The delegate sees the clamped values, and its refusal leaves the text
    // untouched.
    location = std::min(location, current.size());
    length = std::min(length, current.size() - location);
    if (auto* d = delegate.get(); d && !d->shouldChangeCharacters(*this, location, length, replacement)) return;
    current.replace(location, length, replacement);
    setText(current);
    sendActions(ControlEvent::editingChanged);
}

void TextField::insertText(const std::string& text) {
    // There is no cursor; insertion is at the end.
    std::size_t end = text_ ? text_->size() : 0;
    replace(end, 0, text);
}

void TextField::deleteBackward() {
    if (!text_ || text_->empty()) return;
    // Back to the start of the last UTF-8 sequence.
    std::size_t at = text_->size() - 1;
    while (at > 0 && (static_cast<unsigned char>((*text_)[at]) & 0xC0) == 0x80) --at;
    // For "aé" (three bytes) the scan steps back from index 2 to 1 and removes two bytes, so no
    // broken sequence is left.
    replace(at, text_->size() - at, "");
}

void TextField::pressReturn() {
    if (!editing_) return;
    if (auto* d = delegate.get(); d && !d->textFieldShouldReturn(*this)) return;
    // Only reports the key; the editing flag is not changed here.
    sendActions(ControlEvent::editingDidEndOnExit);
}

bool TextField::canPerformAction(std::string_view action, Object* sender) const {
    bool hasText = text_ && !text_->empty();
    if (action == "paste:") return editing_ && isEnabled() && Pasteboard::general().hasStrings();
    // Secure text can be neither copied nor cut, which would put it on the pasteboard.
    if (action == "copy:") return hasText && !isSecureTextEntry;
    if (action == "cut:") return editing_ && hasText && !isSecureTextEntry;
    if (action == "select:" || action == "selectAll:") return hasText;
    if (action == "delete:") return editing_ && hasText;
    return Control::canPerformAction(action, sender);
}

void TextField::touchesEnded(const Touches& touches, const Event& event) {
    // Tested before the base class handles the touch, so that nothing its handlers move or resize
    // can alter the answer.
    bool inside = !touches.empty() && bounds().contains(touches.front()->location(this));
    Control::touchesEnded(touches, event);
    if (inside && isEnabled() && !editing_) becomeFirstResponder();
}

}  // namespace ui
