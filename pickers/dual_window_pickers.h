// The dual-video tool panel's two pickers: DualWindowSelectionList, a bar
// of the ten window layouts shown as icons, which reports a layout only when
// a deceleration comes to rest on it; and DualWindowSizeRuler, the size of
// the small windows from 0.00 to 1.00, which starts on 0.30 (reported once
// after its set-up) and stays silent for the 2 seconds it takes to settle.
// Both are made by their nibs, registered by registerDualWindowPickerNibs.
#pragma once

#include <memory>
#include <string>

#include "pickers/ruler_list.h"
#include "pickers/selection_bar_list.h"

namespace quorin {

class DualWindowSelectionListDelegate {
public:
    virtual ~DualWindowSelectionListDelegate() = default;
    // `row` 0 to 9.
    virtual void didselectDualWindow(int row) = 0;
};

class DualWindowSizeRulerDelegate {
public:
    virtual ~DualWindowSizeRulerDelegate() = default;
    // The small windows' size as a fraction of the full window, 0 to 1.
    virtual void didselectDualWindowSizeValue(float value) = 0;
};

class DualWindowSelectionList : public SelectionBarList {
public:
    static constexpr int layoutCount = 10;

    DualWindowSelectionList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : SelectionBarList(frame, layout) {}
    DualWindowSelectionList(PickerNibKey key, const ui::Rect& frame);

    // The icon of a layout row, as shown selected or not; empty outside 0 to 9.
    static std::string iconName(int row, bool selected);

    ui::Weak<DualWindowSelectionListDelegate> selectDelegate;

    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

protected:
    int rowCount() const override { return layoutCount; }
    bool reloadsWithoutChoice() const override { return false; }
    void reportRow(int row) override;
};

class DualWindowSizeRuler : public RulerList {
public:
    DualWindowSizeRuler(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    DualWindowSizeRuler(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<DualWindowSizeRulerDelegate> selectDelegate;

    // Stores the range and the count of its values (the list stays), then
    // selects `value` when it is an entry, centred with animation, and reports it.
    void setRange(float min, float max, float step, float value) override;
    // Selects the entry equal to `value`, if any, and reports it when asked.
    void selectValue(bool notify, float value) { selectExactValue(notify, value); }

protected:
    bool report(float value) override;
};

// The nibs "DualWindowSelectionList" and "DualWindowSizeRuler" (and the
// picker cells they use).
void registerDualWindowPickerNibs();

}  // namespace quorin
