// The selection bars: short fixed-choice pickers shown as one row of tiles.
// A bar chooses when a deceleration comes to rest: the tile under its
// centre becomes the selection (drawn with the selected picture) and its
// value goes to the bar's delegate; a rest over the gap between two tiles
// chooses nothing. On the camera screen a tap never selects; a bar that
// shows its tiles whole (a settings page) also chooses the tile tapped.
//
// SelectionBarList holds what the bars share; each bar gives its rows, its
// tile text and its report. Bars are made only by their nibs.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pickers/centre_snapping_flow_layout.h"
#include "pickers/ruler_list.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class SelectionBarCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "SelectionBarCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::ImageView> cellBg;
    ui::Weak<ui::Label> cellLabel;
};

class SelectionBarList : public ui::CollectionView,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout {
public:
    // Making a bar in code is a programming error and stops the program.
    SelectionBarList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    ~SelectionBarList() override;

    const std::shared_ptr<CentreSnappingFlowLayout> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    bool isLandscape = false;

    // Once, after the nib is loaded.
    virtual void setUpList();
    // The tile under the middle of the bar; none over a gap.
    std::optional<int> rowUnderCentre();
    // For a host that wants every tile it shows whole at rest (a settings
    // page across the screen): the layout's whole-item mode, starting from
    // the bar's own tile size; tiles may narrow or widen to fit, and a tap
    // on a tile chooses it too.
    void showWholeTiles();

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

protected:
    SelectionBarList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout, ui::Size cellSize);

    virtual int rowCount() const = 0;
    virtual std::string tileText(int row) const { (void)row; return {}; }
    // The cell nib, registered and dequeued under its own name.
    virtual const char* cellNib() const { return SelectionBarCell::nibName; }
    // Whether the set-up marks the tile under the centre.
    virtual bool picksCentreAtSetUp() const { return true; }
    // Whether a rest over a gap still reloads the bar.
    virtual bool reloadsWithoutChoice() const { return true; }
    // Whether a tap chooses a tile wherever the bar is shown. Such a bar,
    // showing whole tiles, may keep a row that fits it still (centred, not
    // scrolling); any other keeps every tile able to reach the centre.
    virtual bool tapsChooseEverywhere() const { return false; }
    // Sends the row's value to the delegate, when one is set.
    virtual void reportRow(int row) = 0;

    // Marks and centres `row` with animation and reloads; reports it when asked.
    void selectRow(int row, bool notify);

    const ui::Size cellSize_;
};

// Loads `nibName` with `host` as owner, pins its first view to the host's
// edges and returns it; none when the nib makes nothing.
std::shared_ptr<ui::View> loadHostedContent(ui::View& host, const char* nibName);

}  // namespace quorin
