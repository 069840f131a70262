// Text fields: one line of editable text with a placeholder, a border
// style, optional left and right views and a clear button. Editing begins
// when the field becomes the first responder; typing goes through
// `insertText` / `deleteBackward` (what a keyboard would call), each change
// sending the editing-changed event. The edit menu asks `canPerformAction`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/text.h"

namespace ui {

class TextField;

enum class TextBorderStyle { none, line, bezel, roundedRect };
enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Replacing the bytes [location, location + length) with `replacement`.
    virtual bool shouldChangeCharacters(TextField&, std::size_t /*location*/, std::size_t /*length*/,
                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// The program's pasteboard (one string).
class Pasteboard {
public:
    static Pasteboard& general();
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::optional<std::string> value) { string_ = std::move(value); }
    bool hasStrings() const { return string_.has_value(); }

private:
    std::optional<std::string> string_;
};

class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);

    const std::optional<std::string>& text() const { return text_; }
    virtual void setText(std::optional<std::string> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    virtual void setPlaceholder(std::optional<std::string> placeholder);
    const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    virtual void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    virtual void setBorderStyle(TextBorderStyle style);

    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor = Color::label();
    TextAlignment textAlignment = TextAlignment::natural;
    bool isSecureTextEntry = false;
    bool clearsOnBeginEditing = false;
    Weak<TextFieldDelegate> delegate;

    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode = TextFieldViewMode::never;
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode = TextFieldViewMode::never;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::never;
    bool isLeftViewVisible() const { return visible(leftView_.get(), leftViewMode); }
    bool isRightViewVisible() const { return visible(rightView_.get(), rightViewMode); }

    // ---- geometry, in the field's bounds space
    virtual Rect borderRect(const Rect& bounds) const { return bounds; }
    virtual Rect textRect(const Rect& bounds) const;
    virtual Rect editingRect(const Rect& bounds) const { return textRect(bounds); }
    virtual Rect placeholderRect(const Rect& bounds) const { return textRect(bounds); }
    virtual Rect leftViewRect(const Rect& bounds) const;
    virtual Rect rightViewRect(const Rect& bounds) const;
    virtual Rect clearButtonRect(const Rect& bounds) const;

    // ---- editing
    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Typing at the end of the text.
    void insertText(const std::string& text);
    void deleteBackward();
    // The return key: asks the delegate, sends editing-did-end-on-exit.
    void pressReturn();
    // Edit menu actions: "paste:", "copy:", "cut:", "select:", "selectAll:", "delete:".
    bool canPerformAction(std::string_view action, Object* sender) const override;

    Size intrinsicContentSize() const override;
    void draw(DrawingContext& context, const Rect& rect) const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    bool visible(const View* view, TextFieldViewMode mode) const;
    void replace(std::size_t location, std::size_t length, const std::string& replacement);
    double horizontalInset() const { return borderStyle_ == TextBorderStyle::none ? 0 : 7; }

    std::optional<std::string> text_;
    std::optional<std::string> placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::none;
    Font font_ = Font::system(17);
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    bool editing_ = false;
};

}  // namespace ui
