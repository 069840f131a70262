/*
 * Turns a member's family, cell size, limits and number kind into the layout and traits RulerList
 * needs. The family also decides the first-open period and how steps are counted, while the number
 * kind decides rounding and labels.
 */
#include "pickers/hdr_ruler.h"

namespace quorin {

namespace {

std::shared_ptr<CentreSnappingFlowLayout> layoutOf(HdrRuler::Family family) {
    if (family == HdrRuler::Family::bracket) return std::make_shared<RulerFlowLayout>();
    return std::make_shared<PaggedFlowLayoutTimer>();
}

// Whole-number members skip rounding at set-up; the deferred step is left to the bracket family.
RulerList::Traits traitsOf(ui::Size cellSize, bool wholeNumbers, bool bracket) {
    return {.cellSize = cellSize,
            .setUpRule = ValueRule::fromMinimum,
            .setUpRoundsEntries = !wholeNumbers,
            .rangeRule = ValueRule::aboveMinimumWithinRange,
            .rangeKeepsList = true,
            .hasDeferredStep = bracket,
            .fixedFormat = "%.2f",
            .labelShowsShortest = true,
            .setUpPicksCentre = true,
            .rangeExactOnly = true,
            .spacing = 0,
            .streams = true,
            .restReloadsWithoutChoice = false};
}

}  // namespace

HdrRuler::HdrRuler(PickerNibKey key, const ui::Rect& frame, const Member& member)
    : RulerList(key, frame, layoutOf(member.family), traitsOf(member.cellSize, member.wholeNumbers,
                                                              member.family == Family::bracket),
                member.min, member.max, member.step),
      family(member.family),
      wholeNumbers_(member.wholeNumbers) {
    // Only the bracket rulers have a first-open period.
    isFirstOpen = member.family == Family::bracket;
}

// The base runs first because it sets the count corrected here: 10 to 100 by 5 has 19 entries but
// 18 steps. The test for zero keeps an empty list from going negative.
void HdrRuler::appendSetUpValues() {
    RulerList::appendSetUpValues();
    // The bracket family counts entries, the other two steps.
    if (family != Family::bracket && stepNum > 0) --stepNum;
}

std::string HdrRuler::labelText(float value) const {
    if (wholeNumbers_) return std::to_string(static_cast<long long>(value));
    return RulerList::labelText(value);
}

// With entries 10, 15, 20 and so on, 85 is found and centred, while 87 leaves the selection alone.
void HdrRuler::positionOn(float value) {
    if (auto row = firstRowEqual(value)) markAndCentre(*row, false);
}

}  // namespace quorin
