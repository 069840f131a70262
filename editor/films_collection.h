// The RAW panel's filter list: one of the catalogue's four editor lists at a
// time (film stocks, named looks, film titles, effects), every tile with its
// kind's icon and the filter's name. A tap reports the entry and the kind; a
// tap on the chosen tile then reports the removal.
#pragma once

#include "editor/filter_catalogue.h"
#include "editor/tile_list.h"

namespace quorin {

class FilmsCollectionDelegate {
public:
    virtual ~FilmsCollectionDelegate() = default;
    virtual void didSelectFilm(const FilterEntry& entry, FilterType kind) = 0;
    virtual void didDeselectFilm() = 0;
};

// The icon every tile of a kind shows.
const char* filmKindIcon(FilterType kind);

class FilmsCollection : public TileList {
public:
    using TileList::TileList;
    FilmsCollection(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<FilmsCollectionDelegate> selectDelegate;
    FilterType filterTypes = FilterType::analog;
    const EditorFilterLists lists;

    void setUpList() override;
    const std::vector<FilterEntry>& shownList() const { return lists.list(filterTypes); }

    int numberOfItemsIn(ui::CollectionView&, int) override { return static_cast<int>(shownList().size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath path) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath path) override;
};

}  // namespace quorin
