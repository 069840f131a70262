/*
 * Lists the adjustment tools as tiles: captions and icons are copied once from the tool table,
 * while the values are read from the list's own AdjustmentToolValues fields whenever a tile is
 * made. One row number indexes the captions, the icons and the table alike, so all three must keep
 * the same order. A value written from outside shows only after reloadData().
 */
#include "editor/filters_collection.h"

#include "pickers/ruler_values.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

std::vector<std::string> toolColumn(const char* AdjustmentTool::*column) {
    std::vector<std::string> out;
    for (const auto& tool : adjustmentTools()) out.emplace_back(tool.*column);
    return out;
}

}  // namespace

std::optional<std::string> tileValueText(float value) {
    if (value == 0) return std::nullopt;
    return shortestText(value);
}

FiltersCollection::FiltersCollection(PickerNibKey key, const ui::Rect& frame, std::vector<std::string> names,
                                     std::vector<std::string> icons)
    : TileList(key, frame, {75, 90}), filterArray(std::move(names)), filterIconArray(std::move(icons)) {}

FiltersCollection::FiltersCollection(PickerNibKey key, const ui::Rect& frame)
    : FiltersCollection(key, frame, toolColumn(&AdjustmentTool::name), toolColumn(&AdjustmentTool::icon)) {}

void FiltersCollection::setUpList() {
    TileList::setUpList();
    // The point is in content coordinates: scrolled by 100 with a width of 400, the centre is at x
    // = 300. With no tile there, filterListSelected keeps its value.
    if (auto path = indexPathForItemAt({contentOffset().x + bounds().width() / 2, contentOffset().y + bounds().height() / 2}))
        filterListSelected = path->item;
    reloadData();
}

std::shared_ptr<ui::CollectionViewCell> FiltersCollection::cellForItemAt(ui::CollectionView&, ui::IndexPath path) {
    auto cell = tile(path);
    const int r = path.item;
    if (r < 0 || r >= static_cast<int>(filterArray.size())) return cell;
    if (auto* label = cell->filterLabel.get()) label->setText(filterArray[r]);
    auto* image = cell->filterImage.get();
    auto* value = cell->selectedValue.get();
    if (image) {
        image->setImage(ui::Image::named(filterIconArray[r]));
        image->setHidden(false);
    }
    // Tiles are reused, so the icon state is restored first; otherwise a tile that last showed a
    // value could keep it for a tool at 0.
    if (value) value->setHidden(true);
    cell->showSelected(r == selectedIndex);
    if (auto text = tileValueText(this->*(adjustmentTools()[r].value))) {
        if (image) image->setHidden(true);
        if (value) {
            value->setHidden(false);
            value->setText(*text);
        }
    }
    return cell;
}

void FiltersCollection::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    const int r = path.item;
    if (!holdsRow(r)) return;
    if (selectDelegate) selectDelegate->didSelectTool(filterArray[r]);
    // A second tap on the marked row clears the mark: row 3 gives 3, then -1. The delegate hears
    // of both taps.
    selectedIndex = selectedIndex == r ? -1 : r;
    reloadData();
}

}  // namespace quorin
