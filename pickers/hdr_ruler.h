// The HDR rulers: one template over RulerList for the three HDR families.
// Entries are printed with "%.2f" and read back (whole-number members keep
// exact entries); a ruler reports only its entries, and a host that
// positions it on a stored value finds that value by exact equality.
//
//   bracket       the tool panel's exposure, shutter and ISO rulers; each
//                 reports to its own one-operation protocol and ignores
//                 scrolling during its first-open period
//   tone map      the HDR editing screen's operator rulers (hdr_tone_map_rulers.h)
//   merge setting the settings record's HDR numbers (hdr_merge_setting_rulers.h)
#pragma once

#include <memory>
#include <string>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

class HdrRuler : public RulerList {
public:
    enum class Family { bracket, toneMap, mergeSetting };


    // The hosts' positioning on a stored value: the first entry equal to
    // `value` becomes the selection and is centred without animation; a
    // value that is no entry changes nothing. The scroll reports live.
    void positionOn(float value);
    const Family family;

protected:
    struct Member {
        Family family;
        ui::Size cellSize;
        float min, max, step;
        bool wholeNumbers = false;
    };
    HdrRuler(PickerNibKey key, const ui::Rect& frame, const Member& member);

    void appendSetUpValues() override;
    std::string labelText(float value) const override;

    const bool wholeNumbers_;
};

}  // namespace quorin
