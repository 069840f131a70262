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
public:

protected:
    MergeSettingRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float stepValue, bool wholeNumbers);
    bool report(float value) override;
    // Writes the value into the member's fields (the record is saved after).
    virtual void store(float value) = 0;
};

// The two percentages: "85%" on the tick.
class PercentRuler : public MergeSettingRuler {
public:

protected:
    PercentRuler(PickerNibKey key, const ui::Rect& frame) : MergeSettingRuler(key, frame, 10, 100, 5, true) {}
    std::string labelText(float value) const override;
};

// hdrQualityValue = v, hdrImageQuality = 2 - v / 100.
class HDRImageQualityList : public PercentRuler {
public:
    HDRImageQualityList(PickerNibKey key, const ui::Rect& frame) : PercentRuler(key, frame) {}

protected:
    void store(float value) override;
};

// hdrCompressionValue = v, hdrImageCompression = v / 100.
class HDRImageCompressionQualityList : public PercentRuler {
public:
    HDRImageCompressionQualityList(PickerNibKey key, const ui::Rect& frame) : PercentRuler(key, frame) {}

protected:
    void store(float value) override;
};

class HDRDebevecSamplesList : public MergeSettingRuler {
public:
    HDRDebevecSamplesList(PickerNibKey key, const ui::Rect& frame) : MergeSettingRuler(key, frame, 0, 500, 5, true) {}

protected:
    void store(float value) override;
};

class HDRDebevecLambdaList : public MergeSettingRuler {
public:
    HDRDebevecLambdaList(PickerNibKey key, const ui::Rect& frame) : MergeSettingRuler(key, frame, 0, 500, 1, true) {}

protected:
    void store(float value) override;
};

class HDRRobertsonMaxIterList : public MergeSettingRuler {
public:
    HDRRobertsonMaxIterList(PickerNibKey key, const ui::Rect& frame) : MergeSettingRuler(key, frame, 0, 500, 5, true) {}

protected:
    void store(float value) override;
};

class HDRRobertsonThresholdList : public MergeSettingRuler {
public:
    HDRRobertsonThresholdList(PickerNibKey key, const ui::Rect& frame)
        : MergeSettingRuler(key, frame, 0.0f, 1.0f, 0.01f, false) {}

protected:
    void store(float value) override;
};

}  // namespace quorin
