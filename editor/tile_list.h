// What the editor's horizontal tile lists share (the films list, the
// adjustment tools list, the depth collection): made only by a nib, their
// own data source and delegate, one row of "FilterCell" tiles on a
// FiltersCollectionFlowLayoutHoeizontal that rests with a tile centred.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "editor/filter_catalogue.h"
#include "editor/filter_cell.h"
#include "pickers/ruler_list.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"

namespace quorin {

// A single horizontal row of 75 x 90 tiles between 20-point side insets; a
// scroll comes to rest with the tile nearest the centre exactly centred
// (the earlier on a tie). Made in code only.
class FiltersCollectionFlowLayoutHoeizontal : public ui::FlowLayout {
public:
    FiltersCollectionFlowLayoutHoeizontal();
    void prepare() override;
    // (0, 0) without a collection view or without elements in the rectangle.
    ui::Point targetContentOffset(ui::Point proposed, ui::Point velocity) const override;
};

class TileList : public ui::CollectionView,
                 public ui::CollectionViewDataSource,
                 public ui::CollectionViewDelegateFlowLayout {
public:
    // Making one in code is a programming error and stops the program.
    TileList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);

    const std::shared_ptr<FiltersCollectionFlowLayoutHoeizontal> flowLayout;
    ui::Weak<ui::View> parent;
    int selectedIndex = -1;

    // Once, by the host, after it set the delegate and parent.
    virtual void setUpList();

    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override {
        return tileSize_;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 0;
    }
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              int) override {
        return 0;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                            int) override {
        return ui::Size{0, 0};
    }

protected:
    TileList(PickerNibKey, const ui::Rect& frame, ui::Size tileSize);
    // A "FilterCell" for `path`; stops the program when the nib makes none.
    std::shared_ptr<FilterCell> tile(ui::IndexPath path);
    // False for a row the list does not hold (a stale tap): logged.
    bool holdsRow(int row);
    // A tile for entry `list[path.item]`: its name, the given icon, no value,
    // the plate by the choice.
    std::shared_ptr<FilterCell> entryTile(ui::IndexPath path, const std::vector<FilterEntry>& list, const char* icon);
    // A tap on `row` of `list`: `chosen` for every tap, then the choice moves
    // to the row or, on the chosen row, clears and `cleared` runs.
    void tapEntry(int row, const std::vector<FilterEntry>& list, const std::function<void(const FilterEntry&)>& chosen,
                  const std::function<void()>& cleared);

private:
    ui::Size tileSize_;
};

}  // namespace quorin
