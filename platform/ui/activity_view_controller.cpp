/*
 * Builds the share card and reports one outcome of it, a chosen activity or a cancel. loadView
 * lays out the items and a button for each type from availableActivityTypes; each button calls
 * back into perform or cancel. Both end in finish, which closes the sheet and passes the result to
 * the completion handler. finished_ is the shared guard: once it is set, later calls to perform
 * and cancel do nothing.
 */
#include "platform/ui/activity_view_controller.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/ui/accessibility.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/stack_view.h"

namespace ui {

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items, std::vector<std::string> applicationActivities)
    : ViewController("ActivityViewController", std::nullopt),
      items_(std::move(items)),
      applicationActivities_(std::move(applicationActivities)) {
    // The sharing screen stays visible, dimmed, behind the card.
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
}

// Computed afresh on each call from the public exclusion list, so perform obeys a change made
// after the buttons were built. Built-in types come first, then the application's in the order
// given. Duplicates are kept, so a type passed twice gets two buttons.
std::vector<std::string> ActivityViewController::availableActivityTypes() const {
    std::vector<std::string> all = {ActivityType::airDrop,          ActivityType::message,  ActivityType::mail,
                                    ActivityType::copyToPasteboard, ActivityType::saveToCameraRoll, ActivityType::print,
                                    ActivityType::assignToContact,  ActivityType::openInBooks};
    all.insert(all.end(), applicationActivities_.begin(), applicationActivities_.end());
    // Runs after the insert, so an exclusion can remove an application's own type as well as a
    // built-in one.
    std::erase_if(all, [&](const std::string& t) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), t) != excludedActivityTypes.end();
    });
    return all;
}

bool ActivityViewController::perform(const std::string& activityType) {
    auto offered = availableActivityTypes();
    // finished_ refuses a second tap that arrives while the sheet is still closing.
    if (finished_ || std::find(offered.begin(), offered.end(), activityType) == offered.end()) return false;
    performed_ = activityType;
    finish(activityType, true);
    return true;
}

void ActivityViewController::cancel() {
    if (!finished_) finish(std::nullopt, false);
}

// Callers check finished_ first; this method does not. The flag is set before dismiss, so nothing
// that runs during the closing can start a second finish.
void ActivityViewController::finish(std::optional<std::string> type, bool completed) {
    finished_ = true;
    // Copied so that the closure does not need this controller, which may be gone by the time the
    // sheet has closed. Replacing the handler after this point has no effect on the report.
    auto handler = completionWithItemsHandler;
    dismiss(true, [handler, type, completed] {
        if (handler) handler(type, completed);
    });
}

namespace {

std::string activityTitle(const std::string& type) {
    static const std::pair<const char*, const char*> titles[] = {
        {ActivityType::airDrop, "AirDrop"},
        {ActivityType::message, "Message"},
        {ActivityType::mail, "Mail"},
        {ActivityType::copyToPasteboard, "Copy"},
        {ActivityType::saveToCameraRoll, "Save to Photos"},
        {ActivityType::print, "Print"},
        {ActivityType::assignToContact, "Assign to Contact"},
        {ActivityType::openInBooks, "Open in Books"},
    };
    // type is a std::string, so == compares the characters and not the pointers.
    for (const auto& [key, title] : titles)
        if (type == key) return title;
    // An application's own type has no entry in the table, so its identifier serves as the button
    // title.
    return type;
}

}  // namespace

std::string ActivityViewController::itemCaption(const ActivityItem& item) {
    switch (item.kind) {
        case ActivityItem::Kind::image: return "Image";
        case ActivityItem::Kind::text: return item.value;
        case ActivityItem::Kind::url: {
            constexpr std::string_view fileScheme = "file://";
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // does not search the rest of the text.
            if (item.value.rfind(fileScheme, 0) == 0)
                return std::filesystem::path(item.value.substr(fileScheme.size())).filename().string();
            return item.value;
        }
    }
    return item.value;
}

// A dimmed screen with a card at its foot: the shared items, a button per
// offered activity, then Cancel.
void ActivityViewController::loadView() {
    Rect screen = Screen::main().bounds();
    auto root = ui::make<View>(screen);
    root->setBackgroundColor(Color::black().withAlpha(0.4));
    auto card = ui::make<StackView>();
    card->setAxis(StackAxis::vertical);
    card->setSpacing(4);
    card->setLayoutMarginsRelativeArrangement(true);
    card->setBackgroundColor(Color::rgb255(44, 44, 46));
    card->layer().setCornerRadius(14);
    card->setClipsToBounds(true);
    // Leaves 8 points on each side, up to a cap of 400: a 375-point screen gives 359, a 1024-point
    // one gives 400.
    const double width = std::min(screen.width() - 16, 400.0);
    for (const auto& item : items_) {
        auto label = ui::make<Label>();
        label->setText(itemCaption(item));
        label->setFont(Font::boldSystem(15));
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        label->setPreferredMaxLayoutWidth(width - 16);
        card->addArrangedSubview(label);
    }
    // The buttons belong to this controller's view, so a strong reference in their actions would
    // form a cycle and keep the controller alive.
    Weak<ActivityViewController> self(this);
    auto addButton = [&](const std::string& title, std::function<void(ActivityViewController&)> tapped) {
        auto button = ui::make<Button>(Rect{0, 0, width, 44}, ButtonType::system);
        button->setTitle(title, ControlStates::normal);
        // Captures copies, because the action outlives loadView, while the enclosing lambda uses
        // references only during this call.
        button->addAction(ControlEvent::touchUpInside, [self, tapped](Control&) {
            if (auto* sheet = self.get()) tapped(*sheet);
        });
        card->addArrangedSubview(button);
        return button;
    };
    // Each button carries its type and not its title, so perform gets the exact identifier even
    // where two titles look the same.
    for (const auto& type : availableActivityTypes())
        addButton(activityTitle(type), [type](ActivityViewController& sheet) { sheet.perform(type); });
    auto cancelButton = addButton("Cancel", [](ActivityViewController& sheet) { sheet.cancel(); });
    cancelButton->setTitleColor(Color::systemRed(), ControlStates::normal);
    setAccessibilityIdentifier(*cancelButton, "cancelButton");
    // Measured only once every row is in the card, since the height depends on them.
    Size size = card->intrinsicContentSize();
    // Centred across and 34 points above the bottom edge: a card 300 high on a screen 800 high
    // starts at y = 466.
    card->setFrame({(screen.width() - width) / 2, screen.maxY() - size.height - 34, width, size.height});
    root->addSubview(card);
    setView(root);
}

}  // namespace ui
