#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
Button::TouchObserver& touchObserver() {
    static Button::TouchObserver observer;
    return observer;
}
}  // namespace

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

template <class T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(ControlStates::normal); it != values.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> Button::title(ControlState state) const { return lookup(titles_, state); }

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    if (title) titles_[state] = std::move(*title);
    else titles_.erase(state);
    refreshContent();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const { return lookup(attributedTitles_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    if (title) attributedTitles_[state] = std::move(*title);
    else attributedTitles_.erase(state);
    refreshContent();
}

std::optional<Color> Button::titleColor(ControlState state) const { return lookup(titleColors_, state); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
    refreshContent();
}

std::optional<Image> Button::image(ControlState state) const { return lookup(images_, state); }

void Button::setImage(std::optional<Image> image, ControlState state) {
    if (image) images_[state] = std::move(*image);
    else images_.erase(state);
    refreshContent();
}

std::optional<Image> Button::backgroundImage(ControlState state) const { return lookup(backgroundImages_, state); }

void Button::setBackgroundImage(std::optional<Image> image, ControlState state) {
    if (image) backgroundImages_[state] = std::move(*image);
    else backgroundImages_.erase(state);
    refreshContent();
}

Color Button::currentTitleColor() const {
    if (auto c = titleColor(state())) return *c;
    return type_ == ButtonType::system ? tintColor() : Color::white();
}

void Button::stateDidChange() { refreshContent(); }

void Button::refreshContent() {
    ControlState s = state();
    if (auto attributed = attributedTitle(s)) titleLabel_->setAttributedText(attributed);
    else titleLabel_->setText(title(s));
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(!titleLabel_->text());
    imageView_->setImage(image(s));
    imageView_->setHidden(!imageView_->image());
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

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
    Size title = titleLabel_->text() ? titleLabel_->intrinsicContentSize() : Size{};
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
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
