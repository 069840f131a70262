// How a panel places a picker it hosts: made as its nib makes it, stretched
// across the given band of the panel.
#pragma once

#include "pickers/ruler_list.h"
#include "platform/ui/view.h"

namespace quorin {

template <class Picker>
Picker* addPicker(ui::View& host, const ui::Rect& frame) {
    auto picker = ui::make<Picker>(PickerNibKey{}, frame);
    picker->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    host.addSubview(picker);
    return picker.get();
}

}  // namespace quorin
