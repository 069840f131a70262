// The zoom ruler (1.00 ... 100.00 in hundredths, reporting from its first
// scroll and storing every value as the current zoom factor) and the
// manual-focus ruler (lens positions, also the second ruler of the filter
// panels, with a range, rebuild and exact select of its own).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

// The zoom factor last chosen, process-wide.
inline std::atomic<float> currentZoomFactor{0};

class ZoomPanelDelegate {
public:
    virtual ~ZoomPanelDelegate() = default;
    virtual void didSelectZoomValue(float factor) = 0;
};

class ManualFocusDelegate {
public:
    virtual ~ManualFocusDelegate() = default;
    virtual void didselectFocusValue(float position) = 0;
};

class ZoomPanelList : public RulerList {
public:
    ZoomPanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    ZoomPanelList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<ZoomPanelDelegate> selectDelegate;

protected:
    bool report(float value) override;
    void streamValue(float value) override;
    void decorateCell(RulerCell& cell, int row) override;
};

class ManualFocusList : public RulerList {
public:
    ManualFocusList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    ManualFocusList(PickerNibKey key, const ui::Rect& frame);

    float defaultVal = 0.1f;
    ui::Weak<ManualFocusDelegate> selectDelegate;
    const std::string floarFormat = "%.2f";

    // Replaces the range and the list, then selects `value` only when it is
    // an entry, without reporting.
    void setRange(float min, float max, float step, float value) override;
    // Rebuilds the list from the stored range and selects defaultVal.
    void rebuildValues();
    // Selects the entry equal to `value`; reports it when asked.
    void selectValue(bool notify, bool animated, float value);

protected:
    void appendSetUpValues() override;
    std::string entryFormat() const override { return floarFormat; }
    bool report(float value) override;
    void decorateCell(RulerCell& cell, int row) override;

private:
    void replaceRange(float min, float max, float step, const std::string& format, float value);
};

}  // namespace quorin
