/*
 * Sets up two rulers that run from 1 to 240 in steps of 1 and share one traits builder. Their
 * constructors end the first-open period at once, and their report overrides pass the value to the
 * delegate if there is one.
 */
#include "pickers/frame_count_rulers.h"

namespace quorin {

namespace {

// The parameters are where the two rulers differ: the ND ruler passes 5, false, true and the frame
// rate ruler 0, true, false.
RulerList::Traits wholeNumbers(double spacing, bool picksCentre, bool reloadsOverGap) {
    return {.cellSize = {45, 35},
            .setUpRule = ValueRule::fromMinimum,
            .setUpRoundsEntries = false,
            .rangeRule = ValueRule::fromMinimum,
            .hasDeferredStep = false,
            .fixedFormat = "%.2f",
            .setUpPicksCentre = picksCentre,
            .rangeExactOnly = true,
            .spacing = spacing,
            .streams = false,
            .restReloadsWithoutChoice = reloadsOverGap};
}

}  // namespace

NDFrameList::NDFrameList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), wholeNumbers(5, false, true), 1, 240, 1) {
    // Set in the body because an inherited member cannot appear in this constructor's initializer
    // list.
    isFirstOpen = false;
}

// The scrolling properties are set first, so they are in place when the base set-up runs.
void NDFrameList::setUpRuler() {
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    RulerList::setUpRuler();
}

bool NDFrameList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectNDFrameValue(value);
    return true;
}

// The cast drops any fraction, so 24 shows as "24F" rather than "24.00F".
std::string NDFrameList::labelText(float value) const { return std::to_string(static_cast<long long>(value)) + "F"; }

CameraFramerateList::CameraFramerateList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<RulerFlowLayout>(), wholeNumbers(0, true, false), 1, 240, 1) {
    isFirstOpen = false;
}

bool CameraFramerateList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectCameraFramerateListValue(value);
    return true;
}

}  // namespace quorin
