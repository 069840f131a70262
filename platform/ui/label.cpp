/*
 * Keeps a label's text and style, measures the text and works out the font size to draw. Text is
 * either plain, styled on demand from the label's font and colour, or attributed, and one flag
 * tells reading and measuring which form applies. Setters store their value, then ask for a
 * redraw, a new intrinsic size or both, depending on what the value can affect. Both size queries
 * end in one measuring helper and differ only in the width limit they pass.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributed_.reset();
    explicitAttributes_ = false;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Plain text gets its attributes at each call, so a font or colour set after the text still shows
// up here.
std::optional<AttributedString> Label::attributedText() const {
    if (explicitAttributes_) return attributed_;
    if (!text_) return std::nullopt;
    TextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    return AttributedString(*text_, attributes);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    // True exactly while attributed_ holds a value; passing none leaves the label without text in
    // either form.
    explicitAttributes_ = attributed_.has_value();
    text_ = attributed_ ? std::optional<std::string>(attributed_->string()) : std::nullopt;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setFont(Font font) {
    font_ = std::move(font);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

TextAlignment Label::effectiveTextAlignment() const {
    if (alignment_ != TextAlignment::natural) return alignment_;
    return effectiveLayoutDirection() == LayoutDirection::rightToLeft ? TextAlignment::right : TextAlignment::left;
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    // Setting the same width again must not invalidate the size once more.
    if (preferredMaxLayoutWidth_ == width) return;
    preferredMaxLayoutWidth_ = width;
    invalidateIntrinsicContentSize();
}

Size Label::textSize(double maxWidth) const {
    TextLayoutRequest request{maxWidth, numberOfLines_, lineBreakMode_};
    Size s = explicitAttributes_ ? (attributed_ ? measureText(*attributed_, font_, request) : Size{})
                                 : (text_ ? measureText(*text_, font_, request) : Size{});
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    // A single line is measured without a limit, so the preferred width counts only for other line
    // counts.
    double maxWidth = numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0;
    return textSize(maxWidth);
}

Size Label::sizeThatFits(Size size) const { return textSize(numberOfLines_ != 1 && size.width > 0 ? size.width : 0); }

double Label::effectiveFontSize() const {
    if (!adjustsFontSize_ || numberOfLines_ != 1) return font_.pointSize;
    double available = textDrawingRect(bounds()).width();
    double natural = textSize(0).width;
    if (natural <= available || natural <= 0 || available <= 0) return font_.pointSize;
    // With 17 points, a natural width of 200, 100 available and a minimum factor of 0.6, the ratio
    // 0.5 is raised to 0.6, giving 10.2 points.
    double scale = std::max(minimumScaleFactor_ > 0 ? minimumScaleFactor_ : 0.0, available / natural);
    return font_.pointSize * scale;
}

}  // namespace ui
