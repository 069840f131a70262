#include <cfloat>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/settings_reset_notice.h"
#include "platform/foundation/console.h"
#include "platform/foundation/json.h"

namespace quorin {

namespace {

using foundation::Json;

// Loads and saves are serialised, so a save never copies a record that a
// load is halfway through replacing.
std::mutex persistenceMutex;

// A Float is written as its shortest decimal text ("0.01", not the double
// nearest the float), so the stored JSON reads as the user set it.
Json floatJSON(float value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return Json(std::strtod(std::string(text, end).c_str(), nullptr));
}

bool finite(const Json& value) {
    if (value.isReal()) return std::isfinite(value.asDouble());
    if (value.isArray()) {
        for (const auto& item : value.items())
            if (!finite(item)) return false;
    }
    return true;
}

Json toJSON(bool v) { return v; }
Json toJSON(std::int64_t v) { return v; }
Json toJSON(float v) { return floatJSON(v); }
Json toJSON(double v) { return v; }
Json toJSON(const std::string& v) { return v; }
Json toJSON(const ProgramList& list) {
    Json array = Json::array();
    for (const auto& program : list) {
        Json entry = Json::array();
        for (float v : program) entry.push(floatJSON(v));
        array.push(std::move(entry));
    }
    return array;
}

const char* typeName(const Json& v) {
    switch (v.kind()) {
    case Json::Kind::null: return "null";
    case Json::Kind::boolean: return "a Bool";
    case Json::Kind::string: return "a string";
    case Json::Kind::array: return "an array";
    case Json::Kind::object: return "a dictionary";
    default: return "a number";
    }
}

// Decoders: false when the member does not hold the type.
bool decodeValue(const Json& v, bool& out) {
    if (!v.isBool()) return false;
    out = v.asBool();
    return true;
}

bool decodeValue(const Json& v, std::int64_t& out) {
    if (v.isUnsigned()) {
        if (v.asUnsigned() > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(v.asUnsigned());
        return true;
    }
    if (v.isInteger()) {
        out = v.asInteger();
        return true;
    }
    if (v.isReal()) {  // 5.0 is an Int; 5.5 is not
        double d = v.asDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18) return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

bool decodeValue(const Json& v, double& out) {
    if (!v.isNumber()) return false;
    out = v.asDouble();
    return true;
}

bool decodeValue(const Json& v, float& out) {
    double d;
    if (!decodeValue(v, d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool decodeValue(const Json& v, std::string& out) {
    if (!v.isString()) return false;
    out = v.asString();
    return true;
}

bool decodeValue(const Json& v, ProgramList& out) {
    if (!v.isArray()) return false;
    ProgramList list;
    for (const auto& entry : v.items()) {
        if (!entry.isArray()) return false;
        std::vector<float> program;
        for (const auto& item : entry.items()) {
            float f;
            if (!decodeValue(item, f)) return false;
            program.push_back(f);
        }
        list.push_back(std::move(program));
    }
    out = std::move(list);
    return true;
}

template <class T>
void decodeField(const Json& object, const char* key, const char* kind, foundation::Field<T>& field, T fallback) {
    const Json* it = object.find(key);
    std::string error;
    if (!it) {
        error = std::string("keyNotFound: No value associated with key \"") + key + "\".";
    } else if (it->isNull()) {
        error = std::string("valueNotFound: Expected ") + kind + " value but found null instead for key \"" + key + "\".";
    } else {
        T value{};
        if (decodeValue(*it, value)) {
            field = std::move(value);
            return;
        }
        error = std::string("typeMismatch: Expected to decode ") + kind + " but found " + typeName(*it) +
                " instead for key \"" + key + "\".";
    }
    foundation::warning(error);
    field = std::move(fallback);
}

const char* kindName(const char* kind) { return std::string_view(kind) == "Programs" ? "Array<Array<Float>>" : kind; }

// The undecodable record already kept aside and told of: the load runs at
// launch and at every appearance of the camera screen, and one loss is kept
// and told once.
std::optional<std::pair<std::filesystem::path, foundation::Data>> keptRecord;

// A stored record that does not decode is about to be lost: the next save
// writes over it. The defaults file is copied aside first, and the user
// hears that the settings were reset, in the language last used (which lives
// outside the record and so survived).
void keepUndecodableRecord(foundation::UserDefaults& store) {
    auto record = store.data(defaultSettingsKey);
    if (!record) return;
    auto kept = std::make_pair(store.file(), *record);
    if (kept == keptRecord) return;
    keptRecord = std::move(kept);
    auto copy = store.keepCopyAside();
    foundation::warning("defaultSettings could not be decoded; the settings are reset" +
                      (copy ? "; the defaults file is kept as " + copy->string() : std::string()));
    SettingsResetNotice notice;
    if (auto language = store.string(currentLanguageDefaultsKey); language && !language->empty()) {
        notice.languageCode = *language;
        MainSettings::defaultSettings.languageCode = *language;
    }
    raiseSettingsResetNotice(std::move(notice));
}

// A defaults file that was unreadable as a whole was set aside by the store;
// every setting starts again, and the user hears it. The language is the
// one the keychain kept (each launch writes the language it chose there),
// when it survived: the launch must not write its fallback over that copy.
void noteUnreadableDefaultsFile(foundation::UserDefaults& store) {
    if (!store.takeSetAsideAtLoad()) return;
    SettingsResetNotice notice;
    if (auto kept = KeychainWrapper::shared().stringValue("LanguageCode"); kept && !kept->empty() && *kept != "0") {
        notice.languageCode = *kept;
        MainSettings::defaultSettings.languageCode = *kept;
    }
    raiseSettingsResetNotice(std::move(notice));
}

}  // namespace

std::string localizedDescription(ObjectSavableError error) {
    switch (error) {
    case ObjectSavableError::unableToEncode: return "Unable to encode object into data";
    case ObjectSavableError::noValue: return "No data object found for the given key";
    case ObjectSavableError::unableToDecode: return "Unable to decode object into given type";
    }
    return "";
}

DefaultSettings snapshot(const DefaultSettingsStore& record) {
    DefaultSettings mirror;
#define QUORIN_COPY_FIELD(kind, name, initial, fallback) mirror.name = record.name.get();
    QUORIN_SETTINGS_FIELDS(QUORIN_COPY_FIELD)
#undef QUORIN_COPY_FIELD
    return mirror;
}

std::optional<std::string> JSONCoding<DefaultSettings>::encode(const DefaultSettings& settings) {
    // The record's keys in byte order, as it has always been written.
    std::map<std::string, Json> fields;
#define QUORIN_ENCODE_FIELD(kind, name, initial, fallback) fields[#name] = toJSON(settings.name);
    QUORIN_SETTINGS_FIELDS(QUORIN_ENCODE_FIELD)
#undef QUORIN_ENCODE_FIELD
    Json object = Json::object();
    for (auto& [key, value] : fields) {
        if (!finite(value)) return std::nullopt;
        object.set(key, std::move(value));
    }
    return object.dump();
}

std::optional<DefaultSettingsStore> JSONCoding<DefaultSettingsStore>::decode(std::string_view text) {
    auto object = foundation::parseJson(text);
    if (!object || !object->isObject()) return std::nullopt;
    std::optional<DefaultSettingsStore> record(std::in_place);
#define QUORIN_DECODE_FIELD(kind, name, initial, fallback) \
    decodeField<settings_kind::kind>(*object, #name, kindName(#kind), record->name, fallback);
    QUORIN_SETTINGS_FIELDS(QUORIN_DECODE_FIELD)
#undef QUORIN_DECODE_FIELD
    return record;
}

void saveSettings() {
    std::lock_guard lock(persistenceMutex);
    ObjectSavable defaults(foundation::UserDefaults::standard());
    if (auto error = defaults.setObject(snapshot(MainSettings::defaultSettings), defaultSettingsKey))
        foundation::error(localizedDescription(*error));
    else
        foundation::debug("defaultSettings saved");
}

void loadSettings() {
    std::lock_guard lock(persistenceMutex);
    auto& store = foundation::UserDefaults::standard();
    ObjectSavable defaults(store);
    auto loaded = defaults.getObject<DefaultSettingsStore>(defaultSettingsKey);
    if (!loaded) {
        // A first launch has stored nothing yet: the defaults stand, and that
        // is no reason for a line that reads like an alarm.
        if (loaded.error() != ObjectSavableError::noValue) foundation::warning(localizedDescription(loaded.error()));
        if (loaded.error() == ObjectSavableError::unableToDecode) keepUndecodableRecord(store);
        noteUnreadableDefaultsFile(store);
        return;
    }
    MainSettings::defaultSettings = *loaded;
}

}  // namespace quorin
