// The screen-brightness ruler of the settings menu: 0.10 ... 1.00 in
// hundredths, on the short "HRulerCell" ticks.
#pragma once

#include <memory>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

class BrightnessPanelListDelegate {
public:
    virtual ~BrightnessPanelListDelegate() = default;
    virtual void didselectBrightnessValue(float value) = 0;
};

class BrightnessControlList : public RulerList {
public:
    BrightnessControlList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    BrightnessControlList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<BrightnessPanelListDelegate> selectDelegate;

    // Stores the range (the list stays) and selects `value` with a report.
    void setRange(float min, float max, float step, float value) override;
    // Centres the entry equal to `value` with animation; reports it when asked.
    void selectValue(bool notify, float value);

protected:
    bool report(float value) override;
};

}  // namespace quorin
