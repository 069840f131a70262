// SettingsPage: what every settings page shares. Its view comes from the
// nib named after its class; "backButtonAction:" pops it (animated) and,
// when it was presented, dismisses it. Each control writes its field of the
// settings record and then saves the whole record (`saveSettings`).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class SettingsPage : public ui::ViewController {
public:
    explicit SettingsPage(std::string className);
    void backButtonAction();
};

// Leaves a screen: pops it (animated) from its navigation controller and,
// when it was presented, dismisses it.
void popThenDismiss(ui::ViewController& screen);

// Marks one of a group of one-of-many buttons: every button shows
// "selectionButton", the one whose tag is `chosen` "selectedButton" (a value
// no button has marks none).
void markChosenButton(const std::vector<ui::Button*>& group, long long chosen);

// The label's text from the string table (nothing for a missing label).
void setLocalizedText(ui::Label* label, const char* key);

}  // namespace quorin
