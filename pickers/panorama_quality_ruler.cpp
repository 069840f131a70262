/*
 * Fits the shared ruler to panorama quality: entries 50 to 100 in steps of 5, kept as computed and
 * live from the first scroll. Labels and delegate both get the same whole percentage.
 */
#include "pickers/panorama_quality_ruler.h"

#include <string>

namespace quorin {

namespace {

RulerList::Traits percentages() {
    return {.cellSize = {55, 35},
            .setUpRule = ValueRule::fromMinimum,
            .setUpRoundsEntries = false,
            .hasDeferredStep = false,
            .setUpPicksCentre = true,
            .spacing = 0,
            .streams = true};
}

// The conversion drops the fraction: 75.0 gives 75, while 74.9 would give 74.
int wholePercent(float value) { return static_cast<int>(value); }

}  // namespace

PanaromaQualitySelectorList::PanaromaQualitySelectorList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), percentages(), 50, 100, 5) {
    // No deferred step: the ruler streams from its first scroll.
    isFirstOpen = false;
}

void PanaromaQualitySelectorList::appendSetUpValues() {
    RulerList::appendSetUpValues();
    // Replaces the count the base call stored; an empty list would give -1.
    stepNum = static_cast<int>(valuesArray.size()) - 1;
}

bool PanaromaQualitySelectorList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didSelectPanoramaQuality(wholePercent(value));
    return true;
}

std::string PanaromaQualitySelectorList::labelText(float value) const {
    return std::to_string(wholePercent(value)) + "%";
}

}  // namespace quorin
