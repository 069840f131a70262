// Self-translating controls: labels, buttons and text fields whose nib
// gives them text keys instead of texts. Each translates its keys once,
// when its nib wakes it (awakeFromNib), through the current string table; a
// key the table lacks becomes the empty text. A language loaded later
// reaches them only when their nib is loaded again.
//
// UILocalizedTextField is besides a text field with a floating placeholder:
// the placeholder rises above the text as a small label while the field has
// text (or always, or never, as configured), and the text moves below it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/text_field.h"

namespace quorin {

class UILocalizedLabel : public ui::Label {
public:
    using ui::Label::Label;
    void awakeFromNib() override;
};

class UILocalizedButton : public ui::Button {
public:
    using ui::Button::Button;
    // Translates the normal-state title only.
    void awakeFromNib() override;
};

class UILocalizedTextField : public ui::TextField {
public:
    enum class FloatingDisplayStatus { always, never, defaults };

    UILocalizedTextField();
    explicit UILocalizedTextField(const ui::Rect& frame);

    // Edit-menu switches; off refuses the action, on leaves it to the field.
    bool isPasteEnabled = true;
    bool isSelectEnabled = true;
    bool isSelectAllEnabled = true;
    bool isCopyEnabled = true;
    bool isCutEnabled = true;
    bool isDeleteEnabled = true;

    std::shared_ptr<ui::Label> lblFloatPlaceholder;
    std::shared_ptr<ui::Label> lblError;
    static constexpr double paddingX = 5;
    static constexpr double paddingHeight = 6;
    // Background and border of the field, below every other layer.
    std::shared_ptr<ui::Layer> dtLayer;
    ui::Color floatPlaceholderColor = ui::Color::black();
    ui::Color floatPlaceholderActiveColor = ui::Color::black();
    double floatingLabelShowAnimationDuration = 0.3;
    FloatingDisplayStatus floatingDisplayStatus = FloatingDisplayStatus::defaults;
    std::string errorMessage;
    bool animateFloatPlaceholder = true;
    bool hideErrorWhenEditing = true;
    ui::Font errorFont = ui::Font::system(10);
    ui::Font floatPlaceholderFont = ui::Font::system(10);
    double paddingYFloatLabel = 9;
    double paddingYErrorLabel = 3;
    bool canShowBorder = true;
    std::optional<ui::Color> placeholderColor;
    bool isFloatLabelShowing = false;
    bool showErrorLabel = false;

    void awakeFromNib() override;

    void setText(std::optional<std::string> text) override;
    void setPlaceholder(std::optional<std::string> placeholder) override;
    void setAttributedPlaceholder(std::optional<ui::AttributedString> placeholder) override;
    // The field draws its own frame (dtLayer): any style change ends as none.
    void setBorderStyle(ui::TextBorderStyle style) override;
    bool canPerformAction(std::string_view action, ui::Object* sender) const override;

    ui::Rect textRect(const ui::Rect& bounds) const override { return textInsetRect(bounds); }
    ui::Rect editingRect(const ui::Rect& bounds) const override { return textInsetRect(bounds); }
    ui::Rect leftViewRect(const ui::Rect& bounds) const override;
    ui::Rect rightViewRect(const ui::Rect& bounds) const override;
    ui::Rect clearButtonRect(const ui::Rect& bounds) const override;
    void layoutSubviews() override;
    ui::Size intrinsicContentSize() const override;

    // Rebuilds the coloured placeholder and the floating label's text.
    void refreshPlaceholder();
    ui::Rect textInsetRect(const ui::Rect& bounds) const;
    ui::Rect plainInsetRect(const ui::Rect& bounds, double x) const;
    void revealFloatingLabel();
    void concealFloatingLabel();

private:
    void setUpSubviews();
    void hideErrorIfEditing();
    std::string floatingText() const;
    void moveFloatingLabel(bool show);
};

// A host of something that reports cells; nothing creates one yet.
class CellFrameDelegate {
public:
    virtual ~CellFrameDelegate() = default;
};

class CellFrame : public ui::Object {
public:
    ui::Weak<CellFrameDelegate> delegate;
};

// Blank: nothing left after removing spaces and tabs from both ends.
bool isBlank(std::string_view text);

}  // namespace quorin
