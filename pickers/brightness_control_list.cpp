/*
 * Configures a ruler of values from 0.1 to 1 and, on request, marks the entry equal to a given
 * value and passes it to the delegate.
 */
#include "pickers/brightness_control_list.h"

namespace quorin {

BrightnessControlList::BrightnessControlList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<PhotoQualityFlowLayoutHoeizontal>(),
                {.cellSize = {35, 35},
                 .cellNib = "HRulerCell",
                 .setUpRule = ValueRule::fromMinimum,
                 .rangeKeepsList = true,
                 .fixedFormat = "%.2f",
                 .labelShowsShortest = false},
                0.1f, 1, 0.01f) {}

void BrightnessControlList::setRange(float min, float max, float stepValue, float value) {
    // The table is not rebuilt, so the new value is looked up among the entries already there.
    storeRangeKeepingEntries(min, max, stepValue);
    selectValue(true, value);
}

void BrightnessControlList::selectValue(bool notify, float value) {
    auto row = firstRowEqual(value);
    // A value without an equal entry leaves the mark and position unchanged and reports nothing.
    if (!row) return;
    markAndCentre(*row, true);
    if (notify) report(valuesArray[*row]);
}

bool BrightnessControlList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectBrightnessValue(value);
    return true;
}

}  // namespace quorin
