/*
 * Converts edit settings, crops and section selections to and from JSON text. Tables pair a key
 * with a pointer to a float field, so encoder and decoder walk the same rows.
 * decodeAdjustmentModel stops at the first bad crop, adjustment or filter member but gives up a
 * bad depth effect with a warning; the crop readers are looser still and put 0 in place of a bad
 * number. Errors are returned as values that name the member's path.
 */
#include "editor/adjustment_model.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/foundation/console.h"
#include "platform/foundation/json.h"

namespace quorin {

namespace {

using foundation::Json;

// One row ties a JSON key to the field it fills, so a single loop can read or write a whole
// record.
template <class Record>
struct FloatField {
    std::string_view key;
    float Record::*field;
};

// The array size must match the rows. Too many rows don't compile, but too few leave an empty key
// and a null member pointer at the end, which the loops would then follow.
constexpr std::array<FloatField<CropInfosEncode>, 8> cropFields{{
    {"translationX", &CropInfosEncode::translationX},
    {"translationY", &CropInfosEncode::translationY},
    {"rotation", &CropInfosEncode::rotation},
    {"scale", &CropInfosEncode::scale},
    {"cropSizeWidth", &CropInfosEncode::cropSizeWidth},
    {"cropSizeHeight", &CropInfosEncode::cropSizeHeight},
    {"imageViewSizeWidth", &CropInfosEncode::imageViewSizeWidth},
    {"imageViewSizeHeight", &CropInfosEncode::imageViewSizeHeight},
}};

// The twenty adjustments, in writing order.
constexpr std::array<FloatField<AdjustmentModelEncode>, 20> adjustmentFields{{
    {"brightness", &AdjustmentModelEncode::brightness},
    {"exposure", &AdjustmentModelEncode::exposure},
    {"temperature", &AdjustmentModelEncode::temperature},
    {"contrast", &AdjustmentModelEncode::contrast},
    {"saturation", &AdjustmentModelEncode::saturation},
    {"sharpen", &AdjustmentModelEncode::sharpen},
    {"fade", &AdjustmentModelEncode::fade},
    {"highlight", &AdjustmentModelEncode::highlight},
    {"shadows", &AdjustmentModelEncode::shadows},
    {"gamma", &AdjustmentModelEncode::gamma},
    {"bloom", &AdjustmentModelEncode::bloom},
    {"hue", &AdjustmentModelEncode::hue},
    {"vibrance", &AdjustmentModelEncode::vibrance},
    {"whiteBalance", &AdjustmentModelEncode::whiteBalance},
    {"tint", &AdjustmentModelEncode::tint},
    {"noiceReduction", &AdjustmentModelEncode::noiceReduction},
    {"haze", &AdjustmentModelEncode::haze},
    {"hazeSlope", &AdjustmentModelEncode::hazeSlope},
    {"vintage", &AdjustmentModelEncode::vintage},
    {"monochrome", &AdjustmentModelEncode::monochrome},
}};

// The depth effect's members inside "depthEffect", after its code.
constexpr std::array<FloatField<AdjustmentModelEncode>, 4> depthEffectFields{{
    {"value1", &AdjustmentModelEncode::selectedDepthFilterVal1},
    {"value2", &AdjustmentModelEncode::selectedDepthFilterVal2},
    {"strength", &AdjustmentModelEncode::selectedDepthRulerVal},
    {"flip", &AdjustmentModelEncode::flipValue},
}};

AdjustmentDataError failure(std::string member, std::string reason) { return {std::move(member), std::move(reason)}; }

// The text as JSON; none when it is not, or nests past the reader's limit.
std::optional<Json> parse(std::string_view text) { return foundation::parseJson(text); }

// A member as a Float: present, a number, and within what a Float holds
// (1e39 would become an infinity).
std::optional<AdjustmentDataError> readFloat(const Json& object, std::string_view key, const std::string& path,
                                             float& out) {
    // The checks run from absent to null to wrong type to range, so the error names the most basic
    // cause. On a failure out keeps its old value, which lets callers preset a fallback.
    const Json* it = object.find(key);
    if (!it) return failure(path, "missing");
    if (it->isNull()) return failure(path, "null");
    if (!it->isNumber()) return failure(path, "not a number");
    const double value = it->asDouble();
    // The test is made on the double, before the cast, because converting a value beyond the float
    // range is undefined. Tiny values pass and may round to 0, as 1e-50 does.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return failure(path, "out of the range of a Float");
    out = static_cast<float>(value);
    return std::nullopt;
}

// A whole number that fits 64 bits: 3.0 reads as 3; 3.5, "3" and 2^64 - 1 do not.
std::optional<AdjustmentDataError> readInteger(const Json& value, const std::string& path, std::int64_t& out) {
    if (value.isNull()) return failure(path, "null");
    // Unsigned values are handled before signed ones so that a number above 2^63 − 1 is refused
    // here instead of turning negative in the cast.
    if (value.isUnsigned()) {
        const auto u = value.asUnsigned();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return failure(path, "out of the range of a 64-bit integer");
        out = static_cast<std::int64_t>(u);
        return std::nullopt;
    }
    if (value.isInteger()) {
        out = value.asInteger();
        return std::nullopt;
    }
    if (value.isReal()) {
        const double d = value.asDouble();
        // Written as a negated equality so that NaN fails it too. An infinity equals its own
        // truncation and is caught by the range test below.
        if (!(std::trunc(d) == d)) return failure(path, "not a whole number");
        // 2^63 is the first double past the range.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return failure(path, "out of the range of a 64-bit integer");
        out = static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    return failure(path, "not a number");
}

std::optional<AdjustmentDataError> readIntegerMember(const Json& object, std::string_view key, std::int64_t& out) {
    const Json* it = object.find(key);
    if (!it) return failure(std::string(key), "missing");
    return readInteger(*it, std::string(key), out);
}

std::optional<AdjustmentDataError> writeFloat(Json& object, std::string_view key, const std::string& path, float value) {
    // JSON has no NaN or infinity (the writer would write null).
    if (!std::isfinite(value)) return failure(path, "not a finite number");
    // Float to double is exact, so the conversion itself loses nothing; the braces would refuse a
    // narrowing type.
    object.set(std::string(key), double{value});
    return std::nullopt;
}

}  // namespace

// One crop object, the twenty adjustments and three filter members make 24. "depthEffect" is left
// out: the encoder writes it just when an effect is chosen, and the decoder accepts its absence.
// The names repeat those of the tables above, so a new field has to be added in both places.
const std::array<std::string_view, 24> adjustmentModelKeys{
    "cropInfos", "brightness", "exposure", "temperature", "contrast", "saturation", "sharpen", "fade",
    "highlight", "shadows", "gamma", "bloom", "hue", "vibrance", "whiteBalance", "tint",
    "noiceReduction", "haze", "hazeSlope", "vintage", "monochrome", "selectedFilterId",
    "selectedFilterVal1", "selectedFilterVal2"};

const std::array<std::string_view, 5> depthEffectKeys{"code", "value1", "value2", "strength", "flip"};

const std::array<std::string_view, 8> cropInfosKeys{
    "translationX", "translationY", "rotation", "scale",
    "cropSizeWidth", "cropSizeHeight", "imageViewSizeWidth", "imageViewSizeHeight"};

// An empty member means the text as a whole failed, and the reason stands alone: not JSON.
// Otherwise the path is quoted first, as in "cropInfos.scale": missing.
std::string AdjustmentDataError::description() const {
    return member.empty() ? reason : "\"" + member + "\": " + reason;
}

// Contrast, saturation and gamma start at 1 and the filter at -1, meaning none; the other fields
// keep their declared values. withoutUnusedValues resets to this model, so a changed start here
// also changes what drawsTheSame compares.
AdjustmentModelEncode freshAdjustmentModel() {
    AdjustmentModelEncode model;
    model.contrast = 1;
    model.saturation = 1;
    model.gamma = 1;
    model.selectedFilterId = -1;
    return model;
}

namespace {

// The values of a filter or depth effect not chosen set to a fresh model's.
AdjustmentModelEncode withoutUnusedValues(AdjustmentModelEncode model) {
    const AdjustmentModelEncode fresh = freshAdjustmentModel();
    // Every negative id counts as no filter, so -5 and -1 become equal here.
    if (model.selectedFilterId < 0) {
        model.selectedFilterId = fresh.selectedFilterId;
        model.selectedFilterVal1 = fresh.selectedFilterVal1;
        model.selectedFilterVal2 = fresh.selectedFilterVal2;
    }
    // The flip is reset along with the effect's values, so two models without an effect that
    // differ just in their flip compare as equal.
    if (model.selectedDepthFilterId == noDepthEffect) {
        model.selectedDepthFilterVal1 = fresh.selectedDepthFilterVal1;
        model.selectedDepthFilterVal2 = fresh.selectedDepthFilterVal2;
        model.selectedDepthRulerVal = fresh.selectedDepthRulerVal;
        model.flipValue = fresh.flipValue;
    }
    return model;
}

}  // namespace

// Two models with filter -1 and first filter values 0.2 and 0.8 are equal here if the rest
// matches; with filter 3 in both, they differ.
bool drawsTheSame(const AdjustmentModelEncode& a, const AdjustmentModelEncode& b) {
    return withoutUnusedValues(a) == withoutUnusedValues(b);
}

// The first number that isn't finite ends the encoding with its path, and no partial text is
// returned.
AdjustmentDataResult<std::string> encodeAdjustmentModel(const AdjustmentModelEncode& model) {
    Json json = Json::object();
    Json crop = Json::object();
    for (const auto& f : cropFields)
        if (auto error = writeFloat(crop, f.key, "cropInfos." + std::string(f.key), model.cropInfos.*f.field))
            return foundation::unexpected(*error);
    json.set("cropInfos", std::move(crop));
    for (const auto& f : adjustmentFields)
        if (auto error = writeFloat(json, f.key, std::string(f.key), model.*f.field))
            return foundation::unexpected(*error);
    json.set("selectedFilterId", model.selectedFilterId);
    for (auto [key, value] : {std::pair{"selectedFilterVal1", model.selectedFilterVal1},
                              std::pair{"selectedFilterVal2", model.selectedFilterVal2}})
        if (auto error = writeFloat(json, key, key, value)) return foundation::unexpected(*error);
    // Without an effect the whole member is omitted, so the flip and the depth values aren't saved
    // and come back as their declared values.
    if (model.selectedDepthFilterId != noDepthEffect) {
        Json depth = Json::object();
        depth.set("code", model.selectedDepthFilterId);
        for (const auto& f : depthEffectFields)
            if (auto error = writeFloat(depth, f.key, "depthEffect." + std::string(f.key), model.*f.field))
                return foundation::unexpected(*error);
        json.set("depthEffect", std::move(depth));
    }
    return *json.dump();  // numbers only: always UTF-8
}

namespace {

// The depth effect of `json` into `model`; `model` untouched on a failure.
std::optional<AdjustmentDataError> readDepthEffect(const Json& json, AdjustmentModelEncode& model) {
    const Json* depth = json.find("depthEffect");
    // An absent member is no error: the model keeps the depth fields it came with.
    if (!depth) return std::nullopt;
    if (!depth->isObject()) return failure("depthEffect", "not an object");
    // Reading goes into a copy that replaces the model after the last check. If value1 is good but
    // flip is missing, the model doesn't end up with half an effect.
    AdjustmentModelEncode read = model;
    const Json* code = depth->find("code");
    if (!code) return failure("depthEffect.code", "missing");
    if (auto error = readInteger(*code, "depthEffect.code", read.selectedDepthFilterId)) return error;
    // Valid codes run from 0 to lastDepthEffectIndex, both included. The test works on the full
    // 64-bit number, before anything could narrow it.
    if (read.selectedDepthFilterId < 0 || read.selectedDepthFilterId > lastDepthEffectIndex)
        return failure("depthEffect.code", "no depth effect of the editor");
    for (const auto& f : depthEffectFields)
        if (auto error = readFloat(*depth, f.key, "depthEffect." + std::string(f.key), read.*f.field)) return error;
    model = read;
    return std::nullopt;
}

}  // namespace

// Members are checked in a fixed order, crop, adjustments, then filter, so a text with several
// faults reports the first in that order. Keys not looked up here are ignored.
AdjustmentDataResult<AdjustmentModelEncode> decodeAdjustmentModel(std::string_view text) {
    auto json = parse(text);
    if (!json) return foundation::unexpected(failure("", "not JSON"));
    if (!json->isObject()) return foundation::unexpected(failure("", "not an object"));

    AdjustmentModelEncode model;  // the depth fields and the flip keep their declared values
    const Json* crop = json->find("cropInfos");
    if (!crop) return foundation::unexpected(failure("cropInfos", "missing"));
    if (!crop->isObject()) return foundation::unexpected(failure("cropInfos", "not an object"));
    for (const auto& f : cropFields)
        if (auto error = readFloat(*crop, f.key, "cropInfos." + std::string(f.key), model.cropInfos.*f.field))
            return foundation::unexpected(*error);
    // Each row is a required member. Adding one to the table makes texts saved without it fail to
    // decode, unless it's read separately as optional, the way the depth effect is.
    for (const auto& f : adjustmentFields)
        if (auto error = readFloat(*json, f.key, std::string(f.key), model.*f.field))
            return foundation::unexpected(*error);
    if (auto error = readIntegerMember(*json, "selectedFilterId", model.selectedFilterId))
        return foundation::unexpected(*error);
    // Both values must be present and numeric even when the filter is -1; the encoder writes them
    // in that case too.
    for (auto [key, field] : {std::pair{"selectedFilterVal1", &model.selectedFilterVal1},
                              std::pair{"selectedFilterVal2", &model.selectedFilterVal2}})
        if (auto error = readFloat(*json, key, key, *field)) return foundation::unexpected(*error);

    // The index picks a renderer of the editor's list: anything else is no filter.
    if (model.selectedFilterId < -1 || model.selectedFilterId > lastEditorFilterIndex) {
        foundation::debug("selectedFilterId " + std::to_string(model.selectedFilterId) +
                          " is no filter of the editor; read as -1");
        // The two filter values stay as read; drawsTheSame disregards them for a negative id.
        model.selectedFilterId = -1;
    }
    // Written by a newer editor or by hand: the depth effect alone is lost.
    if (auto error = readDepthEffect(*json, model))
        foundation::warning(error->description() + "; the edit is read without its depth effect");
    return model;
}

namespace {

// A bad member costs just itself: if rotation is null and the rest is good, rotation becomes 0
// with a warning and the other seven are kept. A missing scale likewise reads as 0, not 1.
CropInfos readCropTolerantly(const Json& object) {
    CropInfos crop;
    for (const auto& f : cropFields) {
        float value = 0;
        if (auto error = readFloat(object, f.key, std::string(f.key), value)) {
            foundation::warning(error->description());
            value = 0;
        }
        crop.*f.field = value;
    }
    return crop;
}

}  // namespace

// Expects the crop members at the top level of the text, without a "cropInfos" wrapper. Apart from
// text that isn't a JSON object, nothing makes it fail; an empty object gives a crop of zeros and
// eight warnings.
AdjustmentDataResult<CropInfos> decodeCropInfos(std::string_view text) {
    auto json = parse(text);
    if (!json) return foundation::unexpected(failure("", "not JSON"));
    if (!json->isObject()) return foundation::unexpected(failure("", "not an object"));
    return readCropTolerantly(*json);
}

// Takes a whole saved edit but looks at its "cropInfos" alone, so bad adjustments can't make it
// fail. When that member is missing or isn't an object, the model keeps its declared crop, unlike
// bad numbers inside it, which become 0.
AdjustmentDataResult<AdjustmentModel> decodeAdjustmentModelCrop(std::string_view text) {
    auto json = parse(text);
    if (!json) return foundation::unexpected(failure("", "not JSON"));
    if (!json->isObject()) return foundation::unexpected(failure("", "not an object"));
    AdjustmentModel model;
    const Json* crop = json->find("cropInfos");
    if (!crop) {
        foundation::warning(failure("cropInfos", "missing").description());
    } else if (!crop->isObject()) {
        foundation::warning(failure("cropInfos", "not an object").description());
    } else {
        model.cropInfos = readCropTolerantly(*crop);
    }
    return model;
}

// Has no failing path, since integers have no non-finite values; the result type matches the other
// encoders. The list keeps its order and any duplicates.
AdjustmentDataResult<std::string> encodeSelectedSection(const SelectedSection& section) {
    Json json = Json::object();
    json.set("index", section.index);
    Json list = Json::array();
    for (std::int64_t index : section.selectedIndex) list.push(index);
    json.set("selectedIndex", std::move(list));
    return *json.dump();  // numbers only: always UTF-8
}

// Strict, unlike the crop readers: one bad entry rejects the whole selection, because skipping it
// would shift the later ones. Neither the index nor the entries are checked against a range beyond
// 64 bits, so negative numbers pass and callers must check before indexing with them.
AdjustmentDataResult<SelectedSection> decodeSelectedSection(std::string_view text) {
    auto json = parse(text);
    if (!json) return foundation::unexpected(failure("", "not JSON"));
    if (!json->isObject()) return foundation::unexpected(failure("", "not an object"));
    SelectedSection section;
    if (auto error = readIntegerMember(*json, "index", section.index)) return foundation::unexpected(*error);
    const Json* list = json->find("selectedIndex");
    if (!list) return foundation::unexpected(failure("selectedIndex", "missing"));
    if (!list->isArray()) return foundation::unexpected(failure("selectedIndex", "not an array"));
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        std::int64_t value = 0;
        // The path carries the position, so a null third entry is reported as selectedIndex[2].
        if (auto error = readInteger(list->items()[i], "selectedIndex[" + std::to_string(i) + "]", value))
            return foundation::unexpected(*error);
        section.selectedIndex.push_back(value);
    }
    return section;
}

}  // namespace quorin
