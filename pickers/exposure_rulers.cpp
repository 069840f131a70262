/*
 * Configures three rulers that share one set of traits and differ in cell size, entry format,
 * limits and delegate. Their report overrides pass a value on and return false when no delegate is
 * set. The ISO ruler also tells its host when scrolling rests.
 */
#include "pickers/exposure_rulers.h"

#include "platform/foundation/console.h"

namespace quorin {

namespace {

RulerList::Traits leavingOutTheMinimum(ui::Size cellSize, const char* format) {
    // Designated initializers must follow the order in which Traits declares its fields; those
    // left out keep their defaults.
    return {.cellSize = cellSize,
            .setUpRule = ValueRule::aboveMinimum,
            .rangeRule = ValueRule::aboveMinimumWithinRange,
            .rangeLogs = true,
            .fixedFormat = format};
}

}  // namespace

ISOPanelList::ISOPanelList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ISOFlowLayout>(), leavingOutTheMinimum({65, 35}, "%.2f"), 5, 10.99f, 0.1f) {}

bool ISOPanelList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectISOValue(value);
    return true;
}

// Sends no value; the host already has the last one from report.
void ISOPanelList::didComeToRest() {
    if (selectDelegate) selectDelegate->didEndISOScrolling();
}

// Replaces the inherited handler with a log line and does not call it.
void ISOPanelList::scrollViewDidEndDragging(ui::ScrollView&, bool) { foundation::debug("scrollViewDidEndDragging"); }

ShutterSpeedPanelList::ShutterSpeedPanelList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ShutterSpeedFlowLayout>(), leavingOutTheMinimum({45, 35}, "%.4f"), 0, 2,
                0.0001f) {}

bool ShutterSpeedPanelList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectShutterSpeedValue(value);
    return true;
}

// Differs from the shutter ruler in its upper limit, 1 instead of 2, and its delegate.
TorchLevelControlList::TorchLevelControlList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ShutterSpeedFlowLayout>(), leavingOutTheMinimum({45, 35}, "%.4f"), 0, 1,
                0.0001f) {}

bool TorchLevelControlList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectTorchLevel(value);
    return true;
}

}  // namespace quorin
