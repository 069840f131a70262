// A grid of the depth effects' names built like the films list: sixteen
// entries (codes 2 to 17 with the film stocks' image names), every tile with
// the films icon. No screen shows it; the RAW panel answers its delegate.
#pragma once

#include <vector>

#include "editor/filter_catalogue.h"
#include "editor/tile_list.h"

namespace quorin {

class DepthCollectionDelegate {
public:
    virtual ~DepthCollectionDelegate() = default;
    virtual void didSelectDepthEntry(const FilterEntry& entry) = 0;
    virtual void didDeselectDepthEntry() = 0;
};

class DepthCollection : public TileList {
public:
    using TileList::TileList;
    DepthCollection(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<DepthCollectionDelegate> selectDelegate;
    const std::vector<FilterEntry> depthFilterListArray;

    int numberOfItemsIn(ui::CollectionView&, int) override { return static_cast<int>(depthFilterListArray.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath path) override;
    // Reports the entry on every tap, then the removal on the chosen one.
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath path) override;
};

}  // namespace quorin
