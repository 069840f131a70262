// The white-balance pickers of the exposure panel: the kelvin ruler and the
// tint ruler (fixed lists; their range operation only selects), and the
// strip of seven preset icons, which chooses only when it comes to rest.
#pragma once

#include <memory>

#include "pickers/exposure_panel_list.h"
#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"
#include "pickers/selection_bar_list.h"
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

    ui::Weak<WhiteBalanceListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

// -149 ... 151 in whole steps; 0 at row 149.
class TiltRulerList : public RulerList {
public:
    TiltRulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    TiltRulerList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<TiltRulerListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

// The seven presets, row = raw value of WbType; a tap on a preset or a
// rest over one chooses it, and the chosen preset is drawn marked.
class WbRulerList : public SelectionBarList {
public:
    WbRulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : SelectionBarList(frame, layout) {}
    WbRulerList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<ExposurePanelListDelegate> selectDelegate;

    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    // Marks `preset` (0 ... 6) as the chosen one without reporting it.
    void markPreset(int preset);

protected:
    int rowCount() const override { return 7; }
    const char* cellNib() const override { return WbRulerCell::nibName; }
    bool reloadsWithoutChoice() const override { return false; }
    bool picksCentreAtSetUp() const override { return false; }
    void reportRow(int row) override;
};

}  // namespace quorin
