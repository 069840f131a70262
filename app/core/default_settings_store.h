// The settings record: every user choice of the camera, one process-wide
// instance (MainSettings::defaultSettings), stored as one JSON object.
//
// Fields are foundation::Field<T>: plain field syntax, safe from the main
// thread and the capture queues alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings_fields.h"
#include "platform/foundation/field.h"

namespace quorin {

using ProgramList = std::vector<std::vector<float>>;

namespace settings_kind {
using Bool = bool;
using Int = std::int64_t;
using Float = float;
using CGFloat = double;
using String = std::string;
using Programs = ProgramList;
}  // namespace settings_kind

struct DefaultSettingsStore {
#define QUORIN_DECLARE_FIELD(kind, name, initial, fallback) foundation::Field<settings_kind::kind> name{initial};
    QUORIN_SETTINGS_FIELDS(QUORIN_DECLARE_FIELD)
#undef QUORIN_DECLARE_FIELD
};

// A record holding every default.
DefaultSettingsStore makeDefaultSettings();

// The coding keys of the record: one case per field, named as the field.
enum class DefaultSettingsKeys {
#define QUORIN_KEY_CASE(kind, name, initial, fallback) name,
    QUORIN_SETTINGS_FIELDS(QUORIN_KEY_CASE)
#undef QUORIN_KEY_CASE
};

inline constexpr std::size_t settingsFieldCount = 95;

// The key's string value, which is the field's name and its JSON key.
std::string_view keyName(DefaultSettingsKeys key);
// The keys in coding-key order: field order with debevecLambda before
// debevecSamples and isTiltmeterOn before isOverexposureOn.
const std::array<DefaultSettingsKeys, settingsFieldCount>& allDefaultSettingsKeys();

}  // namespace quorin
