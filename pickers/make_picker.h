// A picker for a screen's nib: a picker is made only by its own nib, found
// by name; none when the nib gives no picker of that class.
#pragma once

#include <memory>

#include "pickers/ruler_cells.h"
#include "platform/ui/nib.h"

namespace quorin {

template <class Picker>
std::shared_ptr<Picker> makePicker(const char* nibName, ui::Object& owner) {
    registerPickerNibs();
    auto contents = ui::NibRegistry::shared().instantiate(nibName, owner);
    if (!contents || contents->topLevelViews.empty()) return nullptr;
    return std::dynamic_pointer_cast<Picker>(contents->topLevelViews.front());
}

}  // namespace quorin
