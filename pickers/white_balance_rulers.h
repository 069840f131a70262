// The white-balance pickers of the exposure panel: the kelvin ruler and the
// tint ruler (fixed lists; their range operation only selects), and the
// strip of seven preset icons, which chooses only when it comes to rest.
#pragma once

#include <memory>

#include "pickers/exposure_panel_list.h"
#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"
#include "pickers/wb_type.h"

namespace quorin {

class WhiteBalanceListDelegate {
public:
    virtual ~WhiteBalanceListDelegate() = default;
    virtual void didselectWBValue(float kelvin) = 0;
};

class TiltRulerListDelegate {
public:
    virtual ~TiltRulerListDelegate() = default;
    virtual void didselectTiltValue(float tint) = 0;
};

// 2200 ... 18200 K in steps of 200.
class WhiteBalanceList : public RulerList {
public:
    WhiteBalanceList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    WhiteBalanceList(PickerNibKey key, const ui::Rect& frame);

    std::shared_ptr<WhiteBalanceListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

// -149 ... 151 in whole steps; 0 at row 149.
class TiltRulerList : public RulerList {
public:
    TiltRulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    TiltRulerList(PickerNibKey key, const ui::Rect& frame);

    std::shared_ptr<TiltRulerListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

class WbRulerList : public ui::CollectionView,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegateFlowLayout {
public:
    // Making the strip in code is a programming error and stops the program.
    WbRulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    WbRulerList(PickerNibKey key, const ui::Rect& frame);

    const std::shared_ptr<PaggedFlowLayout> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    std::shared_ptr<ExposurePanelListDelegate> selectDelegate;
    bool isLandscape = false;

    void setUpList();

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath) override {}
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

private:
    WbRulerList(PickerNibKey key, const ui::Rect& frame, std::shared_ptr<PaggedFlowLayout> layout);
};

}  // namespace quorin
