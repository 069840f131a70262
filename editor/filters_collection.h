// The RAW panel's list of the seventeen adjustment tools: each tile shows
// the tool's icon and caption, or, once the tool's value is not 0, the value
// in the icon's place. A tap tells the delegate the tool's caption and moves
// or clears the mark.
#pragma once

#include <string>
#include <vector>

#include "editor/adjustment_tools.h"
#include "editor/tile_list.h"

namespace quorin {

class FiltersCollectionDelegate {
public:
    virtual ~FiltersCollectionDelegate() = default;
    virtual void didSelectTool(const std::string& name) = 0;
};

class FiltersCollection : public TileList, public AdjustmentToolValues {
public:
    using TileList::TileList;
    FiltersCollection(PickerNibKey key, const ui::Rect& frame);

    int filterListSelected = -1;  // the row under the centre at set-up
    ui::Weak<FiltersCollectionDelegate> selectDelegate;
    bool isLandscape = true;
    bool isFirstOpen = true;
    const std::vector<std::string> filterArray;
    const std::vector<std::string> filterIconArray;

    void setUpList() override;

    int numberOfItemsIn(ui::CollectionView&, int) override { return static_cast<int>(filterArray.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath path) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath path) override;

private:
    FiltersCollection(PickerNibKey key, const ui::Rect& frame, std::vector<std::string> names,
                      std::vector<std::string> icons);
};

// The text a tile shows for a value that is not 0: the shortest that reads
// back as the same float, with at least one decimal ("1.0", "-3.5"); none
// for 0 and -0.0, which show the icon.
std::optional<std::string> tileValueText(float value);

}  // namespace quorin
