/*
 * Sets up the zoom and the lens-position rulers and sends their values to their delegates. The
 * zoom ruler also keeps each streamed value in a process-wide atomic. The focus ruler builds and
 * selects its list in its own way: setRange and rebuildValues meet in replaceRange, which stores
 * the range, refills and reloads the list, then selects without reporting.
 */
#include "pickers/zoom_focus_rulers.h"

#include "platform/foundation/console.h"

namespace quorin {

ZoomPanelList::ZoomPanelList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ZoomPanelRulerFlowLayout>(),
                {.cellSize = {45, 35},
                 .setUpRule = ValueRule::fromMinimum,
                 .setUpRoundsEntries = false,
                 .hasDeferredStep = false,
                 .fixedFormat = "%.2f",
                 .labelShowsShortest = false},
                1, 100, 0.01f) {
    isFirstOpen = false;
}

bool ZoomPanelList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectZoomValue(value);
    return true;
}

void ZoomPanelList::streamValue(float value) {
    // Stored before the report and even without a delegate, so a delegate that reads
    // currentZoomFactor finds the value it is being told.
    currentZoomFactor = value;
    report(value);
}

void ZoomPanelList::decorateCell(RulerCell& cell, int row) {
    foundation::debug("indexPath.row  : " + std::to_string(row));
    // Entries start at 1 and grow by 0.01, so row 506 is about 6.06 and red begins at 6.07.
    cell.setBackgroundColor(row > 506 ? ui::Color::systemRed() : ui::Color::clear());
}

ManualFocusList::ManualFocusList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ZoomPanelRulerFlowLayout>(),
                {.cellSize = {45, 35},
                 .setUpRule = ValueRule::fromMinimum,
                 .setUpRoundsEntries = false,
                 .rangeRule = ValueRule::fromMinimum,
                 .gridStep = 0.01f,
                 .fixedFormat = "%.2f",
                 .labelShowsShortest = false},
                0.1f, 1, 0.0001f) {}

void ManualFocusList::appendSetUpValues() {
    auto list = fillValues(pcMinValue, pcMaxValue, step, ValueRule::fromMinimum, std::nullopt);
    stepNum = list.stepNum;
    foundation::debug("stepNum : " + std::to_string(stepNum));
    for (float v : list.values) foundation::debug("num : " + shortestText(v));
    // Nothing is cleared first: the new entries go behind whatever valuesArray already holds.
    valuesArray.insert(valuesArray.end(), list.values.begin(), list.values.end());
}

void ManualFocusList::replaceRange(float min, float max, float stepValue, const std::string& format, float value) {
    // The range is stored before fill, which is given only the rule and the format.
    pcMaxValue = max;
    pcMinValue = min;
    step = stepValue;
    fill(ValueRule::fromMinimum, format);
    reloadData();
    selectValue(false, false, value);
}

void ManualFocusList::setRange(float min, float max, float stepValue, float value) {
    replaceRange(min, max, stepValue, floarFormat, value);
}

void ManualFocusList::rebuildValues() { replaceRange(pcMinValue, pcMaxValue, step, "%.2f", defaultVal); }

void ManualFocusList::selectValue(bool notify, bool animated, float value) {
    foundation::debug("lensposition : " + shortestText(value));
    auto row = firstRowEqual(value);
    // A value that is not an entry leaves the mark where it was and reports nothing, even with
    // notify set.
    if (!row) return;
    markAndCentre(*row, animated);
    if (notify) report(valuesArray[*row]);
}

bool ManualFocusList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectFocusValue(value);
    return true;
}

void ManualFocusList::decorateCell(RulerCell& cell, int row) {
    // The limit counts rows, so the lens position where red begins moves when setRange changes the
    // minimum or the step.
    cell.setBackgroundColor(row > 230 ? ui::Color::systemRed() : ui::Color::clear());
}

}  // namespace quorin
