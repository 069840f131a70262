// The general value ruler: the exposure panel's bias ruler (EV) and the
// parameter ruler of the filter panels, the one ruler with all five
// operations and a format the host may change (taking effect at the next
// fill). Also the choice among the exposure panel's four manual controls.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"
#include "pickers/wb_type.h"

namespace quorin {

enum class selectedExposureMenuType { exposure = 0, shutterSpeed = 1, iso = 2, whiteBalance = 3 };
// None outside 0 ... 3.
std::optional<selectedExposureMenuType> selectedExposureMenuTypeFromRaw(int raw);

class ExposurePanelListDelegate {
public:
    virtual ~ExposurePanelListDelegate() = default;
    virtual void didSelectExposureListValue(float value) = 0;
    // Only the white-balance preset strip sends presets; most hosts ignore them.
    virtual void didSelectWbType(WbType) {}
};

class ExposurePanelList : public RulerList {
public:
    ExposurePanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    ExposurePanelList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<ExposurePanelListDelegate> selectDelegate;
    std::string floarFormat = "%.3f";

    using RulerList::rebuildValues;
    using RulerList::selectExactValue;
    using RulerList::selectValue;
    using RulerList::setRange;

protected:
    std::string entryFormat() const override { return floarFormat; }
    bool report(float value) override;
};

}  // namespace quorin
