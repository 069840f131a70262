// Switches bound to Boolean fields of the settings record: a page shows a
// field on its switch, and a switch's change stores the field and saves.
#pragma once

#include "app/core/default_settings.h"
#include "platform/ui/controls.h"

namespace quorin {

// Stores the sender switch's state in `field`, then saves the record.
template <class Field>
void storeSwitch(ui::Object* sender, Field& field) {
    auto* control = dynamic_cast<ui::Switch*>(sender);
    if (!control) return;
    field = control->isOn();
    saveSettings();
}

inline void setSwitch(ui::Switch* control, bool on) {
    if (control) control->setOn(on);
}

}  // namespace quorin
