/*
 * Builds the layout icon bar and the size ruler of the dual-window panel on top of two shared list
 * classes. The bar takes its cells from SelectionBarList, then sets an icon picked by row and
 * selection, and passes a reported row to its delegate. The ruler gives RulerList its traits and
 * limits and passes reported values to a delegate of its own. Registration ties both keyed
 * constructors to nib names, so it has to run before those nibs are loaded.
 */
#include "pickers/dual_window_pickers.h"

#include <array>
#include <mutex>

#include "pickers/ruler_cells.h"
#include "pickers/ruler_layouts.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// Icons by layout row: the picture-in-picture window's place and, for rows
// 0 to 4, the ultra-wide window's are drawn in them.
constexpr std::array<const char*, DualWindowSelectionList::layoutCount> kIcons = {
    "multiIcon2_2", "multiIcon3_2", "multiIcon4_2", "multiIcon1_2", "multiIcon5_2",
    "multiIcon2",   "multiIcon3",   "multiIcon4",   "multiIcon1",   "multiIcon5",
};

// Settings for the RulerList constructor; a field not assigned here keeps its default from Traits.
RulerList::Traits sizeRulerTraits() {
    RulerList::Traits traits;
    traits.cellSize = {35, 35};
    traits.setUpRule = ValueRule::fromMinimum;
    traits.rangeKeepsList = true;
    traits.rangeExactOnly = true;
    traits.gridStep = 0.05f;
    traits.startValue = 0.3f;
    traits.fixedFormat = "%.2f";
    return traits;
}

// Has static storage, so the captureless nib factories below can use it.
const ui::Rect kBarFrame{0, 0, 375, 45};

}  // namespace

DualWindowSelectionList::DualWindowSelectionList(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), {35, 35}) {}

// Puts "On" before the "_2" suffix, or at the end when there is none: row 0 gives
// "multiIcon2On_2", row 5 gives "multiIcon2On".
std::string DualWindowSelectionList::iconName(int row, bool selected) {
    // Runs before the cast to size_t, which would turn a negative row into a huge index.
    if (row < 0 || row >= layoutCount) return {};
    std::string name = kIcons[static_cast<std::size_t>(row)];
    if (!selected) return name;
    const auto suffix = name.find("_2");
    return suffix == std::string::npos ? name + "On" : name.insert(suffix, "On");
}

std::shared_ptr<ui::CollectionViewCell> DualWindowSelectionList::cellForItemAt(ui::CollectionView& view,
                                                                                ui::IndexPath indexPath) {
    auto cell = SelectionBarList::cellForItemAt(view, indexPath);
    // A cell of another type, or a tile without a background view, goes back just as the base made
    // it.
    if (auto* tile = dynamic_cast<SelectionBarCell*>(cell.get()); tile && tile->cellBg) {
        const int row = indexPath.item;
        tile->cellBg->setImage(ui::Image::named(iconName(row, row == filterListSelected)));
        turnForLandscape(*tile->cellBg, isLandscape);
    }
    return cell;
}

void DualWindowSelectionList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didselectDualWindow(row);
}

DualWindowSizeRuler::DualWindowSizeRuler(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<RulerFlowLayout>(), sizeRulerTraits(), 0, 1.0f, 0.01f) {}

void DualWindowSizeRuler::setRange(float min, float max, float stepValue, float value) {
    RulerList::setRange(min, max, stepValue, value);
    selectExactValue(true, value);
}

// The result tells the caller whether a delegate was there to take the value.
bool DualWindowSizeRuler::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectDualWindowSizeValue(value);
    return true;
}

void registerDualWindowPickerNibs() {
    static std::once_flag once;
    // Repeated or simultaneous calls register once, and later callers wait until the first has
    // finished.
    std::call_once(once, [] {
        registerPickerNibs();
        auto& nibs = ui::NibRegistry::shared();
        // The factory makes a new picker at each call and ignores the object passed in.
        nibs.registerNib("DualWindowSelectionList", [](ui::Object&) {
            return ui::NibContents{{ui::make<DualWindowSelectionList>(PickerNibKey{}, kBarFrame)}};
        });
        nibs.registerNib("DualWindowSizeRuler", [](ui::Object&) {
            return ui::NibContents{{ui::make<DualWindowSizeRuler>(PickerNibKey{}, kBarFrame)}};
        });
    });
}

}  // namespace quorin
