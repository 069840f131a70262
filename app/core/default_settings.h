// DefaultSettings: the encodable mirror of the settings record that a save
// writes, and the save and load of the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/default_settings_store.h"
#include "app/core/object_savable.h"

namespace quorin {

// Same fields, names and types as the record, as plain values: a snapshot.
struct DefaultSettings {
#define QUORIN_MIRROR_FIELD(kind, name, initial, fallback) settings_kind::kind name{initial};
    QUORIN_SETTINGS_FIELDS(QUORIN_MIRROR_FIELD)
#undef QUORIN_MIRROR_FIELD
};

// Copies the record field by field, by name.
DefaultSettings snapshot(const DefaultSettingsStore& record);

template <>
struct JSONCoding<DefaultSettings> {
    // None when a number cannot be written as JSON (NaN or infinite).
    static std::optional<std::string> encode(const DefaultSettings& settings);
};

// The tolerant load: each field decodes on its own; a missing, null or
// mistyped member prints its error and takes the field's fallback. Fails as a
// whole only when the data is not a JSON object.
template <>
struct JSONCoding<DefaultSettingsStore> {
    static std::optional<DefaultSettingsStore> decode(std::string_view json);
};

inline constexpr const char* defaultSettingsKey = "defaultSettings";

// Stores the whole record under "defaultSettings"; prints
// "defaultSettings saved" or the error's message.
void saveSettings();
// Replaces the whole record with the stored one; on failure prints the
// error's message and leaves the record as it is.
void loadSettings();

}  // namespace quorin
