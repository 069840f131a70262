// The HDR merge-setting rulers: the bracket frames' working size and JPEG
// compression (HDR settings page) and the Debevec and Robertson
// calibration numbers (HDR algorithm page). They have no delegate: every
// scroll step with an entry under the centre writes that entry into the
// member's fields of the settings record and asks for a save, which lands
// once per short window (requestSettingsSave) rather than at every step.
#pragma once

#include <memory>
#include <string>

#include "pickers/hdr_ruler.h"

namespace quorin {

class MergeSettingRuler : public HdrRuler {
protected:
    MergeSettingRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float stepValue, bool wholeNumbers);
    bool report(float value) override;
    // Writes the value into the member's fields (the record is saved after).
    virtual void store(float value) = 0;
};

// The two percentages: "85%" on the tick.
class PercentRuler : public MergeSettingRuler {
protected:
    PercentRuler(PickerNibKey key, const ui::Rect& frame) : MergeSettingRuler(key, frame, 10, 100, 5, true) {}
    std::string labelText(float value) const override;
};

// One member: its base, its range and whether it holds whole numbers; the
// fields it writes are in store().
#define QUORIN_MERGE_SETTING_RULER(Name, Base, ...)                                      \
    class Name : public Base {                                                           \
    public:                                                                              \
        Name(PickerNibKey key, const ui::Rect& frame) : Base(key, frame __VA_OPT__(, ) __VA_ARGS__) {} \
                                                                                         \
    protected:                                                                           \
        void store(float value) override;                                                \
    };

// hdrQualityValue = v, hdrImageQuality = 2 - v / 100.
QUORIN_MERGE_SETTING_RULER(HDRImageQualityList, PercentRuler)
// hdrCompressionValue = v, hdrImageCompression = v / 100.
QUORIN_MERGE_SETTING_RULER(HDRImageCompressionQualityList, PercentRuler)
QUORIN_MERGE_SETTING_RULER(HDRDebevecSamplesList, MergeSettingRuler, 0, 500, 5, true)
QUORIN_MERGE_SETTING_RULER(HDRDebevecLambdaList, MergeSettingRuler, 0, 500, 1, true)
QUORIN_MERGE_SETTING_RULER(HDRRobertsonMaxIterList, MergeSettingRuler, 0, 500, 5, true)
QUORIN_MERGE_SETTING_RULER(HDRRobertsonThresholdList, MergeSettingRuler, 0.0f, 1.0f, 0.01f, false)

#undef QUORIN_MERGE_SETTING_RULER

}  // namespace quorin
