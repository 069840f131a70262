/*
 * Gives the settings pages their shared way out and the helpers that fill their buttons and
 * labels.
 */
#include "screens/settings_page.h"

#include "app/core/localization_tool.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

SettingsPage::SettingsPage(std::string className) : ui::ViewController(std::move(className)) {
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
}

void SettingsPage::backButtonAction() { popThenDismiss(*this); }

// The two checks are independent: a screen that is both in a navigation stack and presented goes
// through both steps, and one that is neither stays where it is.
void popThenDismiss(ui::ViewController& screen) {
    if (auto* nav = screen.navigationController()) nav->popViewController(true);
    if (screen.presentingViewController()) screen.dismiss(true);
}

void markChosenButton(const std::vector<ui::Button*>& group, long long chosen) {
    for (auto* button : group)
        if (button) button->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
    // Runs after the full reset, so the previous choice is cleared first. With tags 0, 1, 2 and
    // chosen 1, only the middle button changes again.
    for (auto* button : group)
        if (button && button->tag() == chosen) button->setBackgroundImage(ui::Image::named("selectedButton"), ui::ControlStates::normal);
}

// Callers pass weak fields straight through, so a null label is ordinary input here.
void setLocalizedText(ui::Label* label, const char* key) {
    if (label) label->setText(LocalizationTool::shared().lookupLocalizedString(key));
}

}  // namespace quorin
