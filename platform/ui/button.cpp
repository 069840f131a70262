/*
 * Draws its content through two subviews, a label and an image view, fed from per-state maps of
 * titles, colours and images. Setters and state changes meet in refreshContent, which looks up the
 * values for the current state, pushes them into the subviews and asks for new measuring and
 * drawing. intrinsicContentSize and layoutSubviews then measure those same subviews, so both rely
 * on refreshContent having run. Touch steps go to Control first and then to one observer shared by
 * the whole program.
 */
#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// A function-local static, so it is built on first use and does not depend on the initialization
// order of other sources. It starts empty, which observe checks for.
Button::TouchObserver& touchObserver() {
    static Button::TouchObserver observer;
    return observer;
}
}  // namespace

// Both subviews must exist before refreshContent runs, since it dereferences them. The title is
// added after the image and so lies above it where they overlap.
Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    setOpaque(false);
    titleLabel_ = make<Label>();
    titleLabel_->setFont(Font::system(type == ButtonType::system ? 17 : 18));
    titleLabel_->setTextAlignment(TextAlignment::center);
    imageView_ = make<ImageView>();
    addSubview(imageView_);
    addSubview(titleLabel_);
    refreshContent();
}

namespace {
// Stores a state's value, or forgets it for none.
template <class T>
void store(std::map<ControlState, T>& values, std::optional<T> value, ControlState state) {
    // Erasing, rather than storing an empty value, is what lets lookup fall back to the normal
    // state again.
    if (value) values[state] = std::move(*value);
    else values.erase(state);
}
}  // namespace

// Tries the exact state, then normal, and nothing in between: with values for normal and selected,
// a button that is both selected and highlighted gets the normal value, not the selected one.
template <class T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(ControlStates::normal); it != values.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> Button::title(ControlState state) const { return lookup(titles_, state); }

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    store(titles_, std::move(title), state);
    refreshContent();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const { return lookup(attributedTitles_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    store(attributedTitles_, std::move(title), state);
    refreshContent();
}

std::optional<Color> Button::titleColor(ControlState state) const { return lookup(titleColors_, state); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    store(titleColors_, std::move(color), state);
    refreshContent();
}

std::optional<Image> Button::image(ControlState state) const { return lookup(images_, state); }

void Button::setImage(std::optional<Image> image, ControlState state) {
    store(images_, std::move(image), state);
    refreshContent();
}

std::optional<Image> Button::backgroundImage(ControlState state) const { return lookup(backgroundImages_, state); }

void Button::setBackgroundImage(std::optional<Image> image, ControlState state) {
    store(backgroundImages_, std::move(image), state);
    refreshContent();
}

// The fallback is worked out on each call and not stored.
Color Button::currentTitleColor() const {
    if (auto c = titleColor(state())) return *c;
    return type_ == ButtonType::system ? tintColor() : Color::white();
}

void Button::stateDidChange() { refreshContent(); }

void Button::refreshContent() {
    ControlState s = state();
    // An attributed title wins over a plain one even through the fallback: one set for normal
    // hides a plain title set for highlighted.
    if (auto attributed = attributedTitle(s)) titleLabel_->setAttributedText(attributed);
    else titleLabel_->setText(title(s));
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(!titleLabel_->text());
    imageView_->setImage(image(s));
    imageView_->setHidden(!imageView_->image());
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Image and title stand side by side, so widths add up while the taller one sets the height. A
// 60x20 title, a 24x24 image and insets of 10 on each side give 104x44; a 120x40 background image
// raises that to 120x44.
Size Button::intrinsicContentSize() const {
    Size title = titleLabel_->text() ? titleLabel_->intrinsicContentSize() : Size{};
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    double w = title.width + image.width + contentEdgeInsets.horizontal();
    double h = std::max(title.height, image.height) + contentEdgeInsets.vertical();
    if (auto bg = currentBackgroundImage()) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    return {w, h};
}

Size Button::sizeThatFits(Size) const { return intrinsicContentSize(); }

void Button::layoutSubviews() {
    Control::layoutSubviews();
    Rect content = bounds().inset(contentEdgeInsets);
    // A button collapsed to nothing shows nothing: its image and title
    // would otherwise be drawn at their natural size around its edge.
    if (content.width() <= 0 || content.height() <= 0) {
        imageView_->setFrame({content.minX(), content.minY(), 0, 0});
        titleLabel_->setFrame({content.minX(), content.minY(), 0, 0});
        return;
    }
    Size title = titleLabel_->text() ? titleLabel_->intrinsicContentSize() : Size{};
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    // Only the title gives way when space is short: with 100 points of content and a 24 point
    // image, a 90 point title is cut to 76. An image wider than the content leaves the title zero
    // width.
    title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
    // The pair is centred as one block. In 100 points starting at 0, a 20 point image and a 40
    // point title start at x 20: left to right the image is at 20 and the title at 40, right to
    // left the title is at 20 and the image at 60.
    double total = title.width + image.width;
    double x = content.minX() + (content.width() - total) / 2;
    bool rtl = effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    double imageX = rtl ? x + title.width : x;
    double titleX = rtl ? x : x + image.width;
    imageView_->setFrame({imageX, content.minY() + (content.height() - image.height) / 2, image.width, image.height});
    titleLabel_->setFrame({titleX, content.minY() + (content.height() - title.height) / 2, title.width, title.height});
}

void Button::setTouchObserver(TouchObserver observer) { touchObserver() = std::move(observer); }

void Button::observe(TouchPhase phase, const Touches& touches, const Event& event) {
    if (auto& observer = touchObserver()) observer(*this, phase, touches, event);
}

void Button::touchesBegan(const Touches& touches, const Event& event) {
    Control::touchesBegan(touches, event);
    observe(TouchPhase::began, touches, event);
}

void Button::touchesMoved(const Touches& touches, const Event& event) {
    Control::touchesMoved(touches, event);
    observe(TouchPhase::moved, touches, event);
}

void Button::touchesEnded(const Touches& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    observe(TouchPhase::ended, touches, event);
}

void Button::touchesCancelled(const Touches& touches, const Event& event) {
    Control::touchesCancelled(touches, event);
    observe(TouchPhase::cancelled, touches, event);
}

}  // namespace ui
