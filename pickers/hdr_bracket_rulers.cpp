/*
 * Implements the bracket rulers' deferred start and their range and selection operations. The
 * follow-up goes through the virtual setRange, so the ISO ruler runs its own version, which
 * rebuilds the entries, while the others keep theirs and look for an exact match.
 */
#include "pickers/hdr_bracket_rulers.h"

#include "platform/foundation/console.h"

namespace quorin {

HdrBracketRuler::HdrBracketRuler(PickerNibKey key, const ui::Rect& frame, ui::Size cellSize, float min, float max,
                                 float stepValue, float initialValue)
    : HdrRuler(key, frame, {Family::bracket, cellSize, min, max, stepValue}), initialValue_(initialValue) {}

// The arguments are ignored in favour of the stored range, so limits set by the host before the
// follow-up are kept.
void HdrBracketRuler::applyDeferredRange(float, float, float, float) {
    setRange(pcMinValue, pcMaxValue, step, initialValue_);
}

void HdrBracketRuler::setRange(float min, float max, float stepValue, float value) {
    storeRangeKeepingEntries(min, max, stepValue);
    selectValue(true, value);
}

void HdrBracketRuler::selectValue(bool notify, float value) { selectExactValue(notify, value); }

// The start value 0 is below every entry, so setRange picks the first one: 35 + 30 = 65.
HdrISOList::HdrISOList(PickerNibKey key, const ui::Rect& frame) : HdrBracketMember(key, frame, {55, 35}, 35, 8000, 30, 0) {}

void HdrISOList::setRange(float min, float max, float stepValue, float value) {
    foundation::debug("minValue : " + shortestText(min));
    foundation::debug("maxValue : " + shortestText(max));
    foundation::debug("selectedValue : " + shortestText(value));
    // Filled into a local list, so an empty result can return before any member has changed.
    auto list = fillValues(min, max, stepValue, ValueRule::aboveMinimumWithinRange, entryFormat());
    if (list.values.empty()) {
        foundation::debug("HdrISOList: the range gives no ISO entry; the ruler keeps its entries");
        return;
    }
    // Range, count and entries change together before the reload, which needs them to agree.
    pcMaxValue = max;
    pcMinValue = min;
    step = stepValue;
    stepNum = list.stepNum;
    valuesArray = std::move(list.values);
    reloadData();
    auto row = firstRowAtLeast(value);
    if (!row) return;
    markAndCentre(*row, false);
}

HdrShutterSpeedList::HdrShutterSpeedList(PickerNibKey key, const ui::Rect& frame)
    : HdrBracketMember(key, frame, {45, 35}, 0, 1, 0.01f, 0) {}

HdrExposure1List::HdrExposure1List(PickerNibKey key, const ui::Rect& frame)
    : HdrBracketMember(key, frame, {35, 35}, -8, 8, 0.1f, 0) {}

HdrExposure2List::HdrExposure2List(PickerNibKey key, const ui::Rect& frame)
    : HdrBracketMember(key, frame, {35, 35}, -8, 8, 0.05f, 1) {}

// A start value must equal an entry to be selected: -2 is 120 steps of 0.05 above -8.
HdrExposure3List::HdrExposure3List(PickerNibKey key, const ui::Rect& frame)
    : HdrBracketMember(key, frame, {35, 35}, -8, 8, 0.05f, -2) {}

}  // namespace quorin
