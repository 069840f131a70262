/*
 * Labels three cells with the shutter values and publishes the chosen row as the frame index.
 */
#include "pickers/hdr_mode_selector_list.h"

#include "app/core/main_settings.h"
#include "pickers/hdr_flow_layout.h"
#include "pickers/ruler_values.h"

namespace quorin {

HdrModeSelectorList::HdrModeSelectorList(PickerNibKey key, const ui::Rect& frame)
    : TextSelectionBar(key, frame, std::make_shared<HdrFlowLayoutHoeizontal>(), {80, 35}, {}, true, true) {}

std::string HdrModeSelectorList::tileText(int row) const {
    // Read afresh at each call, so values the host has written show after its next reload.
    const float shutters[] = {shrt1val, shrt2val, shrt3val};
    if (row < 0 || row > 2) return {};
    return formatValue("%.2f", shutters[row]);
}

void HdrModeSelectorList::reportRow(int row) {
    if (!selectDelegate || row < 0 || row > 2) return;
    MainSettings::runTimeValues.hdrBracketFrameIndex = row;
}

}  // namespace quorin
