#include "editor/films_collection.h"

#include "platform/ui/image.h"

namespace quorin {

const char* filmKindIcon(FilterType kind) {
    switch (kind) {
    case FilterType::dovizaza: return "dovizazasIcon";
    case FilterType::fxfilter: return "effectsIcon";
    case FilterType::analog: return "filmsIcon";
    case FilterType::filters: return "filtersIcon";
    }
    return "filmsIcon";
}

FilmsCollection::FilmsCollection(PickerNibKey key, const ui::Rect& frame)
    : TileList(key, frame, {85, 90}), lists(makeEditorFilterLists()) {}

void FilmsCollection::setUpList() {
    TileList::setUpList();
    reloadData();
}

std::shared_ptr<ui::CollectionViewCell> FilmsCollection::cellForItemAt(ui::CollectionView&, ui::IndexPath path) {
    auto cell = tile(path);
    const auto& list = shownList();
    const int r = path.item;
    if (r < 0 || r >= static_cast<int>(list.size())) return cell;
    if (auto name = list[r].text("name"); name && cell->filterLabel) cell->filterLabel->setText(*name);
    if (auto* image = cell->filterImage.get()) {
        image->setImage(ui::Image::named(filmKindIcon(filterTypes)));
        image->setHidden(false);
    }
    if (auto* value = cell->selectedValue.get()) value->setHidden(true);
    cell->showSelected(r == selectedIndex);
    return cell;
}

void FilmsCollection::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    const int r = path.item;
    if (!holdsRow(r)) return;
    // A copy: the delegate may switch the kind while it answers.
    const FilterEntry entry = shownList()[r];
    if (selectDelegate) selectDelegate->didSelectFilm(entry, filterTypes);
    if (r == selectedIndex) {
        selectedIndex = -1;
        if (selectDelegate) selectDelegate->didDeselectFilm();
    } else {
        selectedIndex = r;
    }
    reloadData();
}

}  // namespace quorin
