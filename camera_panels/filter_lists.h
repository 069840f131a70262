// FilterLists: the camera filter strip's list of looks. It shows one list
// of the catalogue at a time (film stocks as pictures, film titles as
// pictures with a caption, the looks, effects and chroma key as captions);
// a tap chooses a tile, a tap on the chosen tile clears the choice, and
// either is told to the delegate (the filter panel).
#pragma once

#include <memory>
#include <vector>

#include "app/core/filter_catalogue.h"
#include "pickers/ruler_list.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"

namespace quorin {

class FilterListDelegate {
public:
    virtual ~FilterListDelegate() = default;
    virtual void didSelectFilter(const FilterEntry& entry, FilterType kind) = 0;
    // The choice was cleared.
    virtual void resetFilters() = 0;
};

class FilterLists : public ui::CollectionView,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegateFlowLayout {
public:
    // Making one in code is a programming error and stops the program.
    FilterLists(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    // The host's nib: `layout` is the nib's flow layout.
    FilterLists(PickerNibKey, const ui::Rect& frame,
                std::shared_ptr<ui::FlowLayout> layout = std::make_shared<ui::FlowLayout>());

    ui::Weak<ui::View> parent;
    // Row of the chosen tile in the list shown; -1: none.
    int filterListSelected = -1;
    // The kind of list shown; set by the host before resetSelection.
    FilterType filterTypes = FilterType::analog;
    ui::Weak<FilterListDelegate> selectDelegate;
    // Turns the film titles' captions; the host reloads after setting it.
    bool isLandscape = false;
    const std::vector<FilterEntry> filterListArray;
    const std::vector<FilterEntry> analogfilterListArray;
    const std::vector<FilterEntry> dovizazafilterListArray;

    // The list of the current kind (none for `filters`).
    const std::vector<FilterEntry>& shownList() const;
    // Clears the choice, tells the delegate, and returns to the first tile.
    void resetSelection();

    int numberOfItemsIn(ui::CollectionView&, int) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath path) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 5;
    }
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              int) override {
        return 5;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                            int) override {
        return ui::Size{0, 0};
    }

private:
    void setUpList(ui::FlowLayout& layout);
};

}  // namespace quorin
