/*
 * Fills the list's tiles from whichever catalogue list `filterTypes` picks at that moment, and
 * turns a tap into one of two delegate calls, chosen or removed. `filterTypes` is a plain field,
 * so whoever assigns it must reload the list as well.
 */
#include "editor/films_collection.h"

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
    return entryTile(path, shownList(), filmKindIcon(filterTypes));
}

void FilmsCollection::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    // Copied before the tap is handled, so the report names the kind whose list was tapped.
    const FilterType kind = filterTypes;
    tapEntry(
        path.item, shownList(),
        [this, kind](const FilterEntry& entry) {
            if (selectDelegate) selectDelegate->didSelectFilm(entry, kind);
        },
        [this] {
            if (selectDelegate) selectDelegate->didDeselectFilm();
        });
}

}  // namespace quorin
