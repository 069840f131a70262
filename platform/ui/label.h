// Labels: read-only text, plain or attributed (font runs, colours, image
// attachments), in a font, colour and alignment, on one or more lines, with
// optional shrinking of the font to fit the width.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/text.h"
#include "platform/ui/view.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    // Setting the text replaces the attributed text with the text in the
    // label's font and colour; setting attributed text sets the text to its string.
    const std::optional<std::string>& text() const { return text_; }
    virtual void setText(std::optional<std::string> text);
    std::optional<AttributedString> attributedText() const;
    virtual void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    std::optional<Color> highlightedTextColor;
    bool isHighlighted = false;
    bool isEnabled = true;
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // Left or right for natural alignment, from the layout direction.
    TextAlignment effectiveTextAlignment() const;
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(DrawingContext& context, const Rect& rect) const override;

    // Drawing: the rectangle the text is drawn into for the given bounds
    // (subclasses inset it), and the point size drawn, which shrinks (down to
    // the minimum scale factor) while the text is wider than the bounds and
    // the label adjusts its font size.
    virtual Rect textDrawingRect(const Rect& bounds) const { return bounds; }
    double effectiveFontSize() const;

protected:
    // Size of the text alone for a maximum width (0: unlimited), rounded up.
    Size textSize(double maxWidth) const;

private:
    std::optional<std::string> text_;
    std::optional<AttributedString> attributed_;
    bool explicitAttributes_ = false;
    Font font_ = Font::system(17);
    Color textColor_ = Color::label();
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
