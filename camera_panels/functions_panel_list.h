// The saved-program strip of the exposure panel: one 40-point button per
// stored program ("P1", "P2", ...), the program tapped last marked, a tap
// handed to the delegate with its program and a long press reported once,
// when it begins. The strip reads the settings' program list at every count
// and tap and never writes it.
#pragma once

#include <memory>
#include <vector>

#include "pickers/centre_snapping_flow_layout.h"
#include "pickers/ruler_list.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

class FunctionsPanelListDelegate {
public:
    virtual ~FunctionsPanelListDelegate() = default;
    virtual void didSelectProgram(const std::vector<float>& program) = 0;
    virtual void didLongPressProgram(ui::IndexPath indexPath) = 0;
};

// One program's button; only a display, so the strip's item selection gets
// the tap.
class ProgramCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "ProgramCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Button> programButton;
};

// Centre snapping with 120 x 25 items: the side insets follow that size, the
// cells keep the strip's own 40 x 40.
class FunctionsPanelListHorizontal : public CentreSnappingFlowLayout {
public:
    FunctionsPanelListHorizontal() : CentreSnappingFlowLayout({120, 25}, 5, ui::EdgeInsets::all(5)) {}
    // Restoring from an archive is a programming error and stops the program.
    static std::shared_ptr<FunctionsPanelListHorizontal> fromArchive();
};

class FunctionsPanelList : public ui::CollectionView,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout {
public:
    // Making the strip in code is a programming error and stops the program.
    FunctionsPanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    // The nib's way.
    FunctionsPanelList(PickerNibKey, const ui::Rect& frame);

    const std::shared_ptr<FunctionsPanelListHorizontal> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    ui::Weak<FunctionsPanelListDelegate> selectDelegate;
    bool isLandscape = false;

    // Once, after the host has set selectDelegate and parent.
    void setUpList();
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressRecognizer() const { return longPress_; }

    // ---- collection-view answers
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

    void handleLongPress(ui::GestureRecognizer& recognizer);

private:
    FunctionsPanelList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<FunctionsPanelListHorizontal> layout);
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};

// Registers the "ProgramCell" nib (once).
void registerProgramCellNib();

}  // namespace quorin
