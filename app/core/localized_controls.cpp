/*
 * Swaps the text keys of nib-loaded controls for translations, and lays out a text field whose
 * placeholder turns into a small label above the text. The field's text and placeholder setters
 * pass the new value to the platform field first, then bring the error label or the floating label
 * into line with it. A layout pass sizes the floating label and reveals or conceals it by
 * `floatingDisplayStatus` and the text. `textInsetRect` reads that label's text and height to push
 * the typed text down, and `intrinsicContentSize` adds the same height, so it runs a pending
 * layout first.
 */
#include "app/core/localized_controls.h"

#include <cmath>

#include "app/core/localization_tool.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {
std::string translate(const std::string& key) { return LocalizationTool::shared().lookupLocalizedString(key); }
}  // namespace

// An empty text is blank too, since the search finds nothing in it. A line break counts as
// content: "\n" is not blank.
bool isBlank(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos;
}

// The translation replaces the key in place, so waking the label twice would look up the
// translated text as if it were a key.
void UILocalizedLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    if (text()) setText(translate(*text()));
}

void UILocalizedButton::awakeFromNib() {
    ui::Button::awakeFromNib();
    if (hasTitle(ui::ControlStates::normal))
        setTitle(translate(*title(ui::ControlStates::normal)), ui::ControlStates::normal);
}

// ---- UILocalizedTextField

UILocalizedTextField::UILocalizedTextField() : UILocalizedTextField(ui::Rect{}) {}

UILocalizedTextField::UILocalizedTextField(const ui::Rect& frame) : ui::TextField(frame) { setUpSubviews(); }

// Runs once, from the constructor. The fonts are copied into the labels here, so assigning
// `errorFont` or `floatPlaceholderFont` later does not restyle them by itself; the two placeholder
// colours are read again at each layout.
void UILocalizedTextField::setUpSubviews() {
    dtLayer = std::make_shared<ui::Layer>();
    dtLayer->setCornerRadius(4.5);
    dtLayer->setBorderWidth(0.5);
    dtLayer->setBorderColor(ui::Color::clear());
    dtLayer->setBackgroundColor(ui::Color::white());

    floatPlaceholderColor = ui::Color::gray(0.8);
    floatPlaceholderActiveColor = ui::Color::gray(149.0 / 255);

    lblFloatPlaceholder = ui::make<ui::Label>(ui::Rect{});
    lblFloatPlaceholder->setAlpha(0);
    lblFloatPlaceholder->setFont(floatPlaceholderFont);
    lblFloatPlaceholder->setText(floatingText());
    addSubview(lblFloatPlaceholder);

    lblError = ui::make<ui::Label>(ui::Rect{});
    lblError->setFont(errorFont);
    lblError->setTextColor(ui::Color::redColor());
    lblError->setNumberOfLines(0);
    lblError->setHidden(true);
    defineAction("textFieldTextChanged", [this](ui::Object*) { hideErrorIfEditing(); });
    // The name must match the one given to `defineAction` above. Typing arrives through this
    // event, while text set from code reaches `hideErrorIfEditing` through `setText`.
    addTarget(this, "textFieldTextChanged", ui::ControlEvent::editingChanged);
    addSubview(lblError);

    layer().insertSublayer(dtLayer, 0);
}

// The single space stands for "no placeholder": `textInsetRect` sees it as blank and leaves the
// text where a plain field has it.
std::string UILocalizedTextField::floatingText() const {
    if (attributedPlaceholder()) return attributedPlaceholder()->string();
    if (placeholder()) return *placeholder();
    return " ";
}

void UILocalizedTextField::awakeFromNib() {
    ui::TextField::awakeFromNib();
    if (text()) setText(translate(*text()));
    // Calls the base setter because the override would refresh as well; the one refresh below
    // serves both cases, with and without a placeholder.
    if (placeholder()) ui::TextField::setPlaceholder(translate(*placeholder()));
    refreshPlaceholder();
}

// `placeholderColor` is a plain field, so a new colour shows only after this runs. Without a
// colour, just the floating label's text changes.
void UILocalizedTextField::refreshPlaceholder() {
    if (placeholderColor) {
        ui::TextAttributes colored;
        colored.foregroundColor = *placeholderColor;
        ui::TextField::setAttributedPlaceholder(ui::AttributedString(floatingText(), colored));
    }
    lblFloatPlaceholder->setText(floatingText());
}

void UILocalizedTextField::setText(std::optional<std::string> text) {
    ui::TextField::setText(std::move(text));
    hideErrorIfEditing();
}

void UILocalizedTextField::setPlaceholder(std::optional<std::string> placeholder) {
    ui::TextField::setPlaceholder(std::move(placeholder));
    refreshPlaceholder();
}

// Does not go through `refreshPlaceholder`, which would replace the caller's attributes with
// `placeholderColor` when one is set.
void UILocalizedTextField::setAttributedPlaceholder(std::optional<ui::AttributedString> placeholder) {
    ui::TextField::setAttributedPlaceholder(std::move(placeholder));
    lblFloatPlaceholder->setText(floatingText());
}

void UILocalizedTextField::setBorderStyle(ui::TextBorderStyle style) {
    if (style == borderStyle()) return;
    ui::TextField::setBorderStyle(style);
    ui::TextField::setBorderStyle(ui::TextBorderStyle::none);
}

// Does nothing while the error label is hidden, so ordinary typing costs no new size calculation.
// Once an error is cleared, the field's size is asked for again.
void UILocalizedTextField::hideErrorIfEditing() {
    if (!hideErrorWhenEditing || !lblError || lblError->isHidden()) return;
    lblError->setText(std::nullopt);
    lblError->setHidden(true);
    lblError->setFrame({});
    invalidateIntrinsicContentSize();
}

bool UILocalizedTextField::canPerformAction(std::string_view action, ui::Object* sender) const {
    if ((action == "paste:" && !isPasteEnabled) || (action == "select:" && !isSelectEnabled) ||
        (action == "selectAll:" && !isSelectAllEnabled) || (action == "copy:" && !isCopyEnabled) ||
        (action == "cut:" && !isCutEnabled) || (action == "delete:" && !isDeleteEnabled))
        return false;
    return ui::TextField::canPerformAction(action, sender);
}

ui::Rect UILocalizedTextField::plainInsetRect(const ui::Rect& bounds, double x) const {
    return {x, 0, bounds.width() - paddingX, bounds.height()};
}

// Gives the rectangle for both resting and edited text. The result keeps the full height of the
// bounds and is shifted down, on the reckoning that the text sits in its vertical middle.
ui::Rect UILocalizedTextField::textInsetRect(const ui::Rect& bounds) const {
    double x = paddingX;
    if (leftView()) x = leftView()->frame().x() + leftView()->frame().width() + paddingX;
    // A field's text is never absent to its readers: no text reads as "".
    std::string current = text().value_or("");
    auto floating = lblFloatPlaceholder->text();
    bool plain = !floating || isBlank(*floating) || floatingDisplayStatus == FloatingDisplayStatus::never ||
                 (floatingDisplayStatus == FloatingDisplayStatus::defaults && isBlank(current));
    if (plain) return plainInsetRect(bounds, x);
    double top = paddingYFloatLabel + lblFloatPlaceholder->frame().height() + 3;
    // With a label 12 high, top is 9 + 12 + 3 = 24. In a field 50 high with a line of 20, y is 24
    // - 15 = 9, which puts the line's top at 24. A field 80 high would give 24 - 30 = -6, so y
    // falls back to 24.
    double y = top - (bounds.height() - std::ceil(font().lineHeight())) / 2;
    if (y < 0) y = top;
    return {x, std::ceil(y), bounds.width() - paddingX, bounds.height()};
}

ui::Rect UILocalizedTextField::leftViewRect(const ui::Rect& bounds) const {
    ui::Rect r = ui::TextField::leftViewRect(bounds);
    return {r.x(), 0, r.width(), this->bounds().height()};
}

ui::Rect UILocalizedTextField::rightViewRect(const ui::Rect& bounds) const {
    ui::Rect r = ui::TextField::rightViewRect(bounds);
    return {r.x(), 0, r.width(), this->bounds().height()};
}

// Keeps the platform's x and size and centres the button in the whole field: a 20 high button in a
// field 50 high gets y = 15.
ui::Rect UILocalizedTextField::clearButtonRect(const ui::Rect& bounds) const {
    ui::Rect r = ui::TextField::clearButtonRect(bounds);
    return {r.x(), (this->bounds().height() - r.height()) / 2, r.width(), r.height()};
}

void UILocalizedTextField::layoutSubviews() {
    ui::TextField::layoutSubviews();
    {
        // Stops the layer from animating its frame change. The block ends the transaction before
        // the floating label moves, as that move may be animated.
        ui::Transaction transaction;
        transaction.setDisableActions(true);
        dtLayer->setFrame(bounds());
    }
    ui::Size fitted = lblFloatPlaceholder->sizeThatFits(bounds().size);
    ui::Rect current = lblFloatPlaceholder->frame();
    // Sets x and size but keeps y, which belongs to `moveFloatingLabel`; that in turn keeps x and
    // size. This must come before the switch, so that the move works with the fitted size.
    lblFloatPlaceholder->setFrame({textInsetRect(bounds()).x(), current.y(), fitted.width, fitted.height});
    lblFloatPlaceholder->setTextColor(isFirstResponder() ? floatPlaceholderActiveColor : floatPlaceholderColor);
    switch (floatingDisplayStatus) {
        case FloatingDisplayStatus::always: revealFloatingLabel(); break;
        case FloatingDisplayStatus::never: concealFloatingLabel(); break;
        case FloatingDisplayStatus::defaults:
            if (text() && !isBlank(*text())) revealFloatingLabel();
            else concealFloatingLabel();
            break;
    }
}

void UILocalizedTextField::revealFloatingLabel() { moveFloatingLabel(true); }
void UILocalizedTextField::concealFloatingLabel() { moveFloatingLabel(false); }

// Shown, the label is opaque at `paddingYFloatLabel`; concealed, it is transparent at one line
// height. With a line height of 12 it rises from 12 to 9. Only the field being edited animates;
// others jump to the end state.
void UILocalizedTextField::moveFloatingLabel(bool show) {
    auto change = [this, show] {
        ui::Rect f = lblFloatPlaceholder->frame();
        lblFloatPlaceholder->setAlpha(show ? 1 : 0);
        double top = show ? paddingYFloatLabel : lblFloatPlaceholder->font().lineHeight();
        lblFloatPlaceholder->setFrame({f.x(), top, f.width(), f.height()});
    };
    if (isFirstResponder() && animateFloatPlaceholder) {
        // The completion queues one more step on the main queue, and the field may be gone by
        // then, hence the weak reference.
        ui::Weak<UILocalizedTextField> self(this);
        ui::animate(floatingLabelShowAnimationDuration, 0,
                    ui::AnimationOptions::beginFromCurrentState | ui::AnimationOptions::curveEaseOut, change,
                    [self](bool) {
                        dispatch::Queue::main().async([self] {
                            if (auto* field = self.get()) field->layoutIfNeeded();
                        });
                    });
    } else {
        change();
    }
}

ui::Size UILocalizedTextField::intrinsicContentSize() const {
    auto& self = const_cast<UILocalizedTextField&>(*this);
    // The floating label gets its height in `layoutSubviews`, so a pending layout must run before
    // that height is read. The cast is needed because this method is const.
    self.layoutIfNeeded();
    lblError->sizeToFit();
    ui::Size platform = ui::TextField::intrinsicContentSize();
    // A platform height of 22 with a label 12 high gives 22 + 9 + 12 + 6 = 49.
    return {platform.width, platform.height + paddingYFloatLabel + lblFloatPlaceholder->frame().height() + paddingHeight};
}

}  // namespace quorin
