/*
 * Supplies the looks list with its tiles and keeps the chosen row. The list is its own data source
 * and delegate: filterTypes selects one of three entry vectors, and the row count, tile size,
 * cells and tap handling follow from it. A filterListSelected of -1 means no choice; taps and
 * resetSelection change it, reload the tiles and report through selectDelegate. Code that changes
 * filterTypes has to reset the selection afterwards, because the old row number belongs to another
 * vector.
 */
#include "camera_panels/filter_lists.h"

#include "app/core/dovizaza_cell.h"
#include "app/core/list_cell_nibs.h"
#include "camera_panels/analog_cell.h"
#include "camera_panels/filter_cell_main.h"
#include "pickers/ruler_cells.h"
#include "platform/foundation/console.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// Built once: the lists never change.
const CameraFilterLists& cameraLists() {
    static const CameraFilterLists lists = makeCameraFilterLists();
    return lists;
}

}  // namespace

FilterLists::FilterLists(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    // A list made with this signature stops the program; the constructor taking a PickerNibKey is
    // the usable one.
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

FilterLists::FilterLists(PickerNibKey, const ui::Rect& frame, std::shared_ptr<ui::FlowLayout> layout)
    : ui::CollectionView(frame, layout),
      filterListArray(cameraLists().filterListArray),
      analogfilterListArray(cameraLists().analogfilterListArray),
      dovizazafilterListArray(cameraLists().dovizazafilterListArray) {
    // Set before setUpList, which ends in a reload that needs the data source. The layout is
    // dereferenced below and must not be null.
    setDataSource(this);
    setDelegate(this);
    setUpList(*layout);
}

void FilterLists::setUpList(ui::FlowLayout& layout) {
    layout.sectionHeadersPinToVisibleBounds = true;
    layout.setMinimumInteritemSpacing(0);
    layout.setMinimumLineSpacing(0);
    layout.setScrollDirection(ui::ScrollDirection::horizontal);
    // The builders go into the shared registry first; the registerNib calls after them refer to
    // those nibs by name.
    registerFilterCellMainNib();
    registerAnalogCellNib();
    registerSharedListCellNibs();
    registerNib(FilterCellMain::nibName, FilterCellMain::nibName);
    registerNib(AnalogCell::nibName, AnalogCell::nibName);
    registerNib(DovizazaCell::nibName, DovizazaCell::nibName);
    reloadData();
}

const std::vector<FilterEntry>& FilterLists::shownList() const {
    // Static, so the kind without entries can also return a reference that outlives the call.
    static const std::vector<FilterEntry> none;
    switch (filterTypes) {
        case FilterType::dovizaza: return dovizazafilterListArray;
        case FilterType::fxfilter: return filterListArray;
        case FilterType::analog: return analogfilterListArray;
        case FilterType::filters: return none;
    }
    return none;
}

int FilterLists::numberOfItemsIn(ui::CollectionView&, int) { return static_cast<int>(shownList().size()); }

std::optional<ui::Size> FilterLists::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    switch (filterTypes) {
        case FilterType::dovizaza: return ui::Size{90, 110};
        case FilterType::analog: return ui::Size{80, 115};
        case FilterType::fxfilter:
        case FilterType::filters: return ui::Size{95, 115};
    }
    return ui::Size{95, 115};
}

std::shared_ptr<ui::CollectionViewCell> FilterLists::cellForItemAt(ui::CollectionView&, ui::IndexPath path) {
    const auto& list = shownList();
    const int r = path.item;
    // Checked before indexing: a row outside the current vector ends the program here, whereas
    // didSelectItemAt merely ignores one.
    if (r < 0 || r >= static_cast<int>(list.size())) stopProgram("Fatal error: no filter tile at row " + std::to_string(r));
    const FilterEntry& entry = list[static_cast<std::size_t>(r)];
    const bool chosen = r == filterListSelected;
    switch (filterTypes) {
        case FilterType::dovizaza: {
            auto cell = dequeueReusableCell<DovizazaCell>(DovizazaCell::nibName, path);
            // A missing or wrongly typed cell leaves the switch and reaches the stop at the end,
            // so no null cell is returned.
            if (!cell) break;
            fillDovizazaCell(*cell, r, filterListSelected, entry.text("name"), entry.text("imageName"), isLandscape);
            return cell;
        }
        case FilterType::analog: {
            auto cell = dequeueReusableCell<AnalogCell>(AnalogCell::nibName, path);
            if (!cell) break;
            // Set both ways, since a reused cell still carries the marker state of its last row.
            if (auto* marker = cell->selectedView.get()) marker->setHidden(!chosen);
            if (auto* image = cell->filterImage.get())
                image->setImage(ui::Image::named(entry.text("imageName").value_or(std::string())));
            return cell;
        }
        case FilterType::fxfilter:
        case FilterType::filters: {
            auto cell = dequeueReusableCell<FilterCellMain>(FilterCellMain::nibName, path);
            if (!cell) break;
            if (auto* marker = cell->selectedView.get()) marker->setHidden(!chosen);
            if (auto name = entry.text("name"); name && cell->filterLabel) cell->filterLabel->setText(*name);
            cell->filterData = entry;
            return cell;
        }
    }
    stopProgram("Fatal error: a filter tile's nib made no cell of its kind");
}

void FilterLists::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    const auto& list = shownList();
    const int r = path.item;
    if (r < 0 || r >= static_cast<int>(list.size())) {
        foundation::debug("ignored a tap on filter row " + std::to_string(r));
        reloadData();
        return;
    }
    // A second tap on the chosen tile clears it: tapping row 3 stores 3 and reports the look,
    // tapping it again stores -1 and reports a reset.
    if (r == filterListSelected) {
        filterListSelected = -1;
        if (auto* d = selectDelegate.get()) d->resetFilters();
    } else {
        // Stored before the report, so a delegate that looks at the list or resets it meets the
        // new state.
        filterListSelected = r;
        if (auto* d = selectDelegate.get()) d->didSelectFilter(list[static_cast<std::size_t>(r)], filterTypes);
    }
    reloadData();
}

void FilterLists::resetSelection() {
    filterListSelected = -1;
    reloadData();
    // Reported even when nothing was chosen, so each tab switch gives the owner a reset.
    if (auto* d = selectDelegate.get()) d->resetFilters();
    // An empty list has no first tile: it stays where it is.
    if (numberOfItemsInSection(0) > 0) scrollToItem({0, 0}, ui::ScrollPosition::left, false);
}

}  // namespace quorin
