/*
 * Gathers actions and text fields, shows them as a card, and runs the handler of the action
 * chosen. loadView builds its rows from what has been added by then, so actions and fields must be
 * added before the view loads. Button taps and program calls share one path, tapAction, which
 * finds the action by title. choosing_ lets a single choice through for each controller.
 */
#include "platform/ui/alert_controller.h"

#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace ui {

std::shared_ptr<AlertAction> AlertAction::make(std::string title, AlertActionStyle style, Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title, std::optional<std::string> message,
                                                       AlertStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertStyle style)
    : ViewController("AlertController", std::nullopt), message(std::move(message)), alertTitle_(std::move(title)),
      style_(style) {
    // The root view made in loadView is only 40% black, so the screen underneath has to stay in
    // place to show through.
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
    modalTransitionStyle = ModalTransitionStyle::crossDissolve;
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    // Null is dropped here, which lets the loops over actions_ dereference every entry without a
    // check.
    if (action) actions_.push_back(std::move(action));
}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
    // An action sheet ignores the call, and configure does not run.
    if (style_ != AlertStyle::alert) return;
    auto field = ui::make<TextField>(Rect{0, 0, 238, 24});
    field->setBorderStyle(TextBorderStyle::line);
    // Stored before configure runs, so a handler that looks at textFields() already finds the new
    // field there.
    textFields_.push_back(field);
    if (configure) configure(*field);
}

std::vector<std::string> AlertController::actionTitles() const {
    std::vector<std::string> titles;
    for (const auto& a : actions_) titles.push_back(a->title);
    return titles;
}

// Titles act as keys: of several enabled actions with the same title, the first one added runs.
// Keep titles distinct if the choice matters.
bool AlertController::tapAction(std::string_view title) {
    if (choosing_) return false;
    for (const auto& action : actions_) {
        // A disabled match does not end the search; a later enabled action with the same title can
        // still be chosen.
        if (action->title != title || !action->isEnabled) continue;
        // Set before dismiss, so another tap during the closing animation is refused.
        choosing_ = true;
        // The closure shares ownership of the action, so its handler can still run if the alert
        // has been released by then.
        dismiss(true, [action] {
            if (action->handler) action->handler(*action);
        });
        return true;
    }
    return false;
}

// A dimmed screen with a card: title, message, fields and one button per action.
void AlertController::loadView() {
    Rect screen = Screen::main().bounds();
    auto root = ui::make<View>(screen);
    root->setBackgroundColor(Color::black().withAlpha(0.4));
    auto stack = ui::make<StackView>();
    stack->setAxis(StackAxis::vertical);
    stack->setSpacing(8);
    stack->setLayoutMarginsRelativeArrangement(true);
    stack->setBackgroundColor(Color::rgb255(44, 44, 46));
    stack->layer().setCornerRadius(14);
    stack->setClipsToBounds(true);
    auto addLabel = [&](const std::string& text, Font font) {
        auto label = ui::make<Label>();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        // The card's width of 270 less 16, so long text wraps inside it.
        label->setPreferredMaxLayoutWidth(254);
        stack->addArrangedSubview(label);
    };
    // An absent title or message adds no row; an empty string that is present still adds a label.
    if (alertTitle_) addLabel(*alertTitle_, Font::boldSystem(17));
    if (message) addLabel(*message, Font::system(13));
    for (auto& field : textFields_) stack->addArrangedSubview(field);
    for (const auto& action : actions_) {
        auto button = ui::make<Button>(Rect{0, 0, 270, 44}, ButtonType::system);
        button->setTitle(action->title, ControlStates::normal);
        if (action->style == AlertActionStyle::destructive) button->setTitleColor(Color::systemRed(), ControlStates::normal);
        // The button takes the flag as it stands now; tapAction reads it again at the tap.
        button->setEnabled(action->isEnabled);
        std::string title = action->title;
        // Weak, because the alert holds the view that holds this button.
        Weak<AlertController> self(this);
        button->addAction(ControlEvent::touchUpInside, [self, title](Control&) {
            if (auto* alert = self.get()) alert->tapAction(title);
        });
        stack->addArrangedSubview(button);
    }
    Size size = stack->intrinsicContentSize();
    double width = 270;
    // With a card 200 high on a screen 800 high, an action sheet starts at y = 566, near the foot,
    // and an alert at y = 300, centred.
    double y = style_ == AlertStyle::actionSheet ? screen.maxY() - size.height - 34 : (screen.height() - size.height) / 2;
    stack->setFrame({(screen.width() - width) / 2, y, width, size.height});
    root->addSubview(stack);
    setView(root);
}

AlertController* presentedAlert(const Window& window) {
    // Null when the top controller is of another kind, for instance one presented over the alert.
    return dynamic_cast<AlertController*>(window.topViewController());
}

}  // namespace ui
