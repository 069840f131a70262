// The edit model: the crop, twenty adjustment values, the chosen filter
// with its two values, the chosen depth effect with its three values and
// the depth mask's flip. Its JSON form (the adjustment data saved with an
// edited photo) holds 24 members, and with a depth effect chosen one more,
// "depthEffect", an object with the effect's code, its three values and the
// flip: readers that know only the 24 pass it over, so files stay readable
// both ways. Without it a read leaves no depth effect chosen.
//
// Adjustment data is outside input: any writer of the library can put
// anything there. A read checks every member's type and range and fails
// with the first bad member; "selectedFilterId" outside the editor's
// renderer list reads as -1 (no filter).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/expected.h"

namespace quorin {

struct CropInfosEncode {
    float translationX = 0;
    float translationY = 0;
    float rotation = 0;
    float scale = 0;
    float cropSizeWidth = 0;
    float cropSizeHeight = 0;
    float imageViewSizeWidth = 0;
    float imageViewSizeHeight = 0;
    friend bool operator==(const CropInfosEncode&, const CropInfosEncode&) = default;
};

// `selectedDepthFilterId` when no depth effect is chosen: a fresh model, a
// model read from adjustment data without a depth effect and a model whose
// effect strip was cleared. It renders no depth effect.
inline constexpr std::int64_t noDepthEffect = -1;
// The highest depth effect code the editor renders.
inline constexpr std::int64_t lastDepthEffectIndex = 14;

struct AdjustmentModelEncode {
    CropInfosEncode cropInfos;
    float brightness = 0;
    float exposure = 0;
    float temperature = 0;
    float contrast = 0;
    float saturation = 0;
    float sharpen = 0;
    float fade = 0;
    float highlight = 0;
    float shadows = 0;
    float gamma = 0;
    float bloom = 0;
    float hue = 0;
    float vibrance = 0;
    float whiteBalance = 0;  // kelvin; 0 means not set
    float tint = 0;
    float noiceReduction = 0;
    float haze = 0;
    float hazeSlope = 0;
    float vintage = 0;
    float monochrome = 0;
    std::int64_t selectedFilterId = 0;  // filter code - 2; -1 none
    float selectedFilterVal1 = 0;
    float selectedFilterVal2 = 0;
    // Written in "depthEffect" while an effect is chosen.
    std::int64_t selectedDepthFilterId = noDepthEffect;  // depth filter code 0 to 14
    float selectedDepthFilterVal1 = 30;
    float selectedDepthFilterVal2 = 0;
    float selectedDepthRulerVal = 0.5f;
    float flipValue = 0;
    friend bool operator==(const AdjustmentModelEncode&, const AdjustmentModelEncode&) = default;
};

// The model the editor starts from: no crop, neutral adjustments (contrast,
// saturation and gamma 1), no filter, no depth effect.
AdjustmentModelEncode freshAdjustmentModel();

// The two edits draw the same picture: equal but for the values of a
// filter or depth effect that is not chosen (a film chosen and taken off
// again leaves its values behind).
bool drawsTheSame(const AdjustmentModelEncode& a, const AdjustmentModelEncode& b);

// The JSON members, in writing order; "depthEffect" follows them when a
// depth effect is chosen.
extern const std::array<std::string_view, 24> adjustmentModelKeys;
extern const std::array<std::string_view, 5> depthEffectKeys;
extern const std::array<std::string_view, 8> cropInfosKeys;

// The highest `selectedFilterId` the editor's renderer list holds.
inline constexpr std::int64_t lastEditorFilterIndex = 109;

// Why adjustment data did not read or write: the first bad member
// ("cropInfos.scale"; empty for the whole text) and what was wrong.
struct AdjustmentDataError {
    std::string member;
    std::string reason;
    std::string description() const;
};

template <class T>
using AdjustmentDataResult = foundation::Expected<T, AdjustmentDataError>;

// The JSON form; fails on the first value that is not a finite number.
AdjustmentDataResult<std::string> encodeAdjustmentModel(const AdjustmentModelEncode& model);
// Strict: every member present, a number the field can hold
// ("selectedFilterId" a whole number); other members are ignored. A
// "depthEffect" that cannot be read (a member missing or mistyped, a code
// no effect has) is passed over with a warning: the rest of the edit stands.
AdjustmentDataResult<AdjustmentModelEncode> decodeAdjustmentModel(std::string_view json);

// Tolerant readers of the crop alone: a bad member prints its error and
// reads as 0. Only the top level must be an object.
// The same eight members, read one by one.
struct CropInfos : CropInfosEncode {};
struct AdjustmentModel {
    CropInfos cropInfos;
};
AdjustmentDataResult<CropInfos> decodeCropInfos(std::string_view json);
AdjustmentDataResult<AdjustmentModel> decodeAdjustmentModelCrop(std::string_view json);

// One section of the library's multiple selection and its item numbers.
struct SelectedSection {
    std::int64_t index = 0;
    std::vector<std::int64_t> selectedIndex;
    friend bool operator==(const SelectedSection&, const SelectedSection&) = default;
};
AdjustmentDataResult<std::string> encodeSelectedSection(const SelectedSection& section);
AdjustmentDataResult<SelectedSection> decodeSelectedSection(std::string_view json);

}  // namespace quorin
