/*
 * Sets the general ruler to -8 to 8 in steps of 0.1, forwards its values to the delegate, and
 * turns raw numbers into menu choices.
 */
#include "pickers/exposure_panel_list.h"

namespace quorin {

// Tested before the cast: 3 gives whiteBalance, 4 gives nothing.
std::optional<selectedExposureMenuType> selectedExposureMenuTypeFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<selectedExposureMenuType>(raw);
}

ExposurePanelList::ExposurePanelList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<RulerFlowLayout>(),
                {.cellSize = {45, 35}, .setUpRule = ValueRule::aboveMinimum, .rangeRule = ValueRule::fromMinimum}, -8, 8,
                0.1f) {}

bool ExposurePanelList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectExposureListValue(value);
    return true;
}

}  // namespace quorin
