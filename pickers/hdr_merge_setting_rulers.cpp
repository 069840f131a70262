/*
 * Writes ruler values straight into the shared settings record. A reported value goes to the
 * member's store, which converts it and fills its fields, and then a save is requested.
 */
#include "pickers/hdr_merge_setting_rulers.h"

#include "app/core/main_settings.h"
#include "app/core/settings_save_request.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

// Drops the fraction, rounding toward zero.
int whole(float value) { return static_cast<int>(value); }

}  // namespace

MergeSettingRuler::MergeSettingRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float stepValue,
                                     bool wholeNumbers)
    : HdrRuler(key, frame, {Family::mergeSetting, {55, 35}, min, max, stepValue, wholeNumbers}) {}

// Stores before asking for the save, and returns true without a delegate check because the record
// takes the value.
bool MergeSettingRuler::report(float value) {
    store(value);
    // A drag writes at every step; the file follows at most once a window.
    requestSettingsSave();
    return true;
}

std::string PercentRuler::labelText(float value) const { return HdrRuler::labelText(value) + "%"; }

// Higher quality gives a smaller factor: 85 stores 85 and 1.15, 100 stores 100 and 1.0.
void HDRImageQualityList::store(float value) {
    settings().hdrQualityValue = whole(value);
    settings().hdrImageQuality = 2.0 - static_cast<double>(whole(value)) / 100.0;
}

void HDRImageCompressionQualityList::store(float value) {
    settings().hdrCompressionValue = whole(value);
    settings().hdrImageCompression = static_cast<double>(whole(value)) / 100.0;
}

void HDRDebevecSamplesList::store(float value) { settings().debevecSamples = whole(value); }

void HDRDebevecLambdaList::store(float value) { settings().debevecLambda = static_cast<float>(whole(value)); }

void HDRRobertsonMaxIterList::store(float value) { settings().robertsonMax_iter = whole(value); }

// Keeps its fraction; whole() would turn each entry below 1 into 0.
void HDRRobertsonThresholdList::store(float value) { settings().robertsonThreshold = value; }

}  // namespace quorin
