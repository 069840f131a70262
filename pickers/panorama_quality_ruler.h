// The panorama quality ruler of the tool panel: the percentages 50 ... 100
// in steps of 5 on "RulerCell" ticks ("75%"). Like the other rulers it
// reports the value under its centre line on every scroll and marks it red
// only when a deceleration ends; its host (the camera screen) stores it.
#pragma once

#include <memory>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

class PanaromaQualitySelectorListDelegate {
public:
    virtual ~PanaromaQualitySelectorListDelegate() = default;
    virtual void didSelectPanoramaQuality(int value) = 0;
};

class PanaromaQualitySelectorList : public RulerList {
public:
    PanaromaQualitySelectorList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : RulerList(frame, layout) {}
    PanaromaQualitySelectorList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<PanaromaQualitySelectorListDelegate> selectDelegate;

protected:
    // The entries 50 ... 100; stepNum counts the steps between them (10).
    void appendSetUpValues() override;
    bool report(float value) override;
    std::string labelText(float value) const override;
};

}  // namespace quorin
