/*
 * Carries a ruler from its list of floats to the value its host hears. Set-up fills valuesArray,
 * makes the ruler its own data source and delegate and may queue a range step; while isFirstOpen
 * holds, the scroll callbacks do nothing. Afterwards a scroll streams the entry under the centre,
 * and the end of a deceleration also stores its row in filterListSelected, which the cells read
 * for their colour. Range changes and host selections search the same list, which must stay
 * ascending.
 */
#include "pickers/ruler_list.h"

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

RulerList::RulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)), pcMinValue(0), pcMaxValue(0), step(0) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

// The base class is initialised before the members, so it has its copy of the layout pointer
// before flowLayout moves from it.
RulerList::RulerList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout, Traits traits,
                     float min, float max, float stepValue)
    : ui::CollectionView(frame, layout),
      pcMinValue(min),
      pcMaxValue(max),
      step(stepValue),
      flowLayout(std::move(layout)),
      traits_(traits) {}

RulerList::~RulerList() = default;

// Appends instead of replacing, so running the set-up twice would double the entries; fill is the
// one that replaces. Without rounding no format is passed.
void RulerList::appendSetUpValues() {
    auto list = fillValues(pcMinValue, pcMaxValue, step, traits_.setUpRule,
                           traits_.setUpRoundsEntries ? std::optional<std::string>(entryFormat()) : std::nullopt);
    valuesArray.insert(valuesArray.end(), list.values.begin(), list.values.end());
    stepNum = list.stepNum;
}

void RulerList::setUpRuler() {
    appendSetUpValues();
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    registerNib(traits_.cellNib, traits_.cellNib);
    // With no row under the centre the mark keeps its value; the initial -1 matches no row, so no
    // label is red.
    if (traits_.setUpPicksCentre)
        if (auto row = rowUnderCentre()) filterListSelected = *row;
    reloadData();
    if (!traits_.hasDeferredStep) return;
    // The deferred step holds the ruler until it and the guard's end have run.
    auto self = std::static_pointer_cast<RulerList>(shared());
    // The range fields are read when the block runs, not when it is queued. The guard then stays
    // on for 2 more seconds, so scrolling in that time, including any from the step's own
    // centring, is not reported.
    dispatch::Queue::main().async([self] {
        self->applyDeferredRange(self->pcMinValue, self->pcMaxValue, self->traits_.gridStep, self->traits_.startValue);
        dispatch::Queue::main().asyncAfter(2.0, [self] { self->isFirstOpen = false; });
    });
}

// A row outside valuesArray counts as none, so callers can index the array with the result
// unchecked.
std::optional<int> RulerList::rowUnderCentre() {
    auto row = itemUnderCentre(*this);
    if (!row || *row < 0 || *row >= static_cast<int>(valuesArray.size())) return std::nullopt;
    return row;
}

void RulerList::centreRow(int row, bool animated) {
    if (row < 0 || row >= numberOfItemsInSection(0)) return;
    scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, animated);
}

void RulerList::selectDirectly(float value, bool orGreater) {
    auto row = orGreater ? firstRowAtLeast(value) : firstRowEqual(value);
    if (row) markAndCentre(*row, false);
}

// The mark is stored before the reload because the cells compare their row with it as they are
// rebuilt.
void RulerList::markAndCentre(int row, bool animated) {
    filterListSelected = row;
    centreRow(row, animated);
    setNeedsLayout();
    reloadData();
}

void RulerList::fill(ValueRule rule, const std::optional<std::string>& format) {
    auto list = fillValues(pcMinValue, pcMaxValue, step, rule, format);
    valuesArray = std::move(list.values);
    stepNum = list.stepNum;
}

// Compares floats exactly, so a value off by one rounding step is not found; among equal entries
// the first wins.
std::optional<int> RulerList::firstRowEqual(float value) const {
    for (std::size_t r = 0; r < valuesArray.size(); ++r)
        if (valuesArray[r] == value) return static_cast<int>(r);
    return std::nullopt;
}

// With entries 50, 55 and 60, the value 55 gives row 1 by the exact pass, 52 gives row 1 by the
// second, 40 gives row 0 and 61 gives none.
std::optional<int> RulerList::firstRowAtLeast(float value) const {
    if (auto exact = firstRowEqual(value)) return exact;
    for (std::size_t r = 0; r < valuesArray.size(); ++r)
        if (valuesArray[r] > value) return static_cast<int>(r);
    return std::nullopt;
}

void RulerList::setRange(float min, float max, float stepValue, float value) {
    if (traits_.rangeLogs) {
        foundation::debug("minValue : " + shortestText(min));
        foundation::debug("maxValue : " + shortestText(max));
        foundation::debug("selectedValue : " + shortestText(value));
    }
    // When the list is kept, the search below runs on the old entries, not on ones made from the
    // new range.
    if (traits_.rangeKeepsList) {
        storeRangeKeepingEntries(min, max, stepValue);
    } else {
        pcMaxValue = max;
        pcMinValue = min;
        step = stepValue;
        fill(traits_.rangeRule, entryFormat());
        reloadData();
    }
    auto row = traits_.rangeExactOnly ? firstRowEqual(value) : firstRowAtLeast(value);
    // Without a match the new range stays, but the marked row is left as it was.
    if (!row) return;
    markAndCentre(*row, false);
}

void RulerList::storeRangeKeepingEntries(float min, float max, float stepValue) {
    pcMaxValue = max;
    pcMinValue = min;
    step = stepValue;
    // For example, 20 whole steps store 21; when no step count can be had, 0 is stored. The ticks
    // shown still follow valuesArray, not this number.
    auto n = wholeSteps(min, max, stepValue);
    stepNum = n ? *n + 1 : 0;
    reloadData();
}

void RulerList::selectValue(bool notify, float value) {
    auto row = firstRowAtLeast(value);
    if (!row) return;
    markAndCentre(*row, false);
    // Only an exact entry is reported: among 50 and 55, the value 52 marks 55 but the delegate
    // hears nothing.
    if (notify && valuesArray[*row] == value) report(valuesArray[*row]);
}

void RulerList::selectExactValue(bool notify, float value) {
    auto row = firstRowEqual(value);
    if (!row) return;
    markAndCentre(*row, true);
    if (notify) report(valuesArray[*row]);
}

// Refills by the fromMinimum rule whatever setUpRule says, and leaves the marked row number alone.
void RulerList::rebuildValues() {
    fill(ValueRule::fromMinimum, entryFormat());
    reloadData();
}

std::string RulerList::labelText(float value) const {
    return traits_.labelShowsShortest ? shortestText(value) : formatValue(traits_.fixedFormat, value);
}

int RulerList::numberOfItemsIn(ui::CollectionView&, int) { return static_cast<int>(valuesArray.size()); }

std::shared_ptr<ui::CollectionViewCell> RulerList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<RulerCell>(traits_.cellNib, indexPath);
    if (!cell) stopProgram(std::string("Fatal error: the nib \"") + traits_.cellNib + "\" does not make a ruler cell");
    int row = indexPath.item;
    if (auto label = cell->cellLabel.get()) {
        // Cells are reused, so both colours must be set; otherwise a red label would turn up on
        // another row.
        label->setTextColor(row == filterListSelected ? ui::Color::redColor() : ui::Color::white());
        label->setAdjustsFontSizeToFitWidth(true);
        if (row >= 0 && row < static_cast<int>(valuesArray.size())) label->setText(labelText(valuesArray[row]));
        turnForLandscape(*label, isLandscape);
    }
    decorateCell(*cell, row);
    return cell;
}

std::optional<ui::Size> RulerList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return traits_.cellSize;
}

std::optional<double> RulerList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return traits_.spacing;
}

std::optional<double> RulerList::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return traits_.spacing;
}

std::optional<ui::Size> RulerList::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void RulerList::scrollViewDidScroll(ui::ScrollView&) {
    if (isFirstOpen || !traits_.streams) return;
    if (auto row = rowUnderCentre()) streamValue(valuesArray[*row]);
}

void RulerList::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (isFirstOpen) return;
    auto row = rowUnderCentre();
    if (!row) {
        if (traits_.restReloadsWithoutChoice) reloadData();
        return;
    }
    // The mark and the reload come before the report, so a host that selects another value in its
    // callback has the last word. This report is made even when streams is false.
    filterListSelected = *row;
    reloadData();
    streamValue(valuesArray[*row]);
    didComeToRest();
}

}  // namespace quorin
