/*
 * Builds two numeric rulers and a strip of preset icons, and passes what the user picks to a
 * weakly held delegate. Both rulers take their traits from one helper and differ in cell size,
 * layout and range. The strip draws its cells from filterListSelected and converts rows to WbType
 * directly, so row order and the enum's raw values must stay aligned.
 */
#include "pickers/white_balance_rulers.h"

#include "platform/ui/image.h"

namespace quorin {

namespace {

// A fixed list above the minimum whose range operation only selects.
RulerList::Traits fixedList(ui::Size cellSize) {
    return {.cellSize = cellSize,
            .setUpRule = ValueRule::aboveMinimum,
            .rangeKeepsList = true,
            .fixedFormat = "%.2f",
            .labelShowsShortest = false};
}

}  // namespace

WhiteBalanceList::WhiteBalanceList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ISOFlowLayout>(), fixedList({65, 35}), 2000, 18000, 200) {}

bool WhiteBalanceList::report(float value) {
    // False tells the caller that no delegate was there to take the value.
    if (!selectDelegate) return false;
    selectDelegate->didselectWBValue(value);
    return true;
}

// With the first entry one step above the minimum, row r holds -149 + r, which puts 0 at row 149.
TiltRulerList::TiltRulerList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ShutterSpeedFlowLayout>(), fixedList({45, 35}), -150, 150, 1) {}

bool TiltRulerList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectTiltValue(value);
    return true;
}

WbRulerList::WbRulerList(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayout>(), {35, 35}) {}

std::shared_ptr<ui::CollectionViewCell> WbRulerList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<WbRulerCell>(WbRulerCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"WbRulerCell\" does not make a preset cell");
    if (auto bg = cell->cellBg.get())
        bg->setImage(ui::Image::named(indexPath.item == filterListSelected ? "selectionButtonSelected" : "selectionButton"));
    if (auto icon = cell->wbType.get()) {
        turnForLandscape(*icon, isLandscape);
        icon->setImage(ui::Image::named(wbTypeImageName(wbTypeFromRaw(indexPath.item).value_or(WbType::automatic))));
    }
    return cell;
}

void WbRulerList::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (indexPath.item >= 0 && indexPath.item < rowCount()) selectRow(indexPath.item, true);
}

void WbRulerList::markPreset(int preset) {
    // Marking the preset that is already marked would only cost a reload.
    if (preset < 0 || preset >= rowCount() || preset == filterListSelected) return;
    filterListSelected = preset;
    // The reload makes cellForItemAt redraw the old and the new preset with their proper
    // backgrounds.
    reloadData();
}

void WbRulerList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectWbType(wbTypeFromRaw(row).value_or(WbType::automatic));
}

}  // namespace quorin
