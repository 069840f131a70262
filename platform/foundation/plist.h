// Property lists (XML and binary) as a small value tree, through libplist.
// String tables, the defaults file and pattern metadata use them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/data.h"

namespace foundation {

struct PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

struct PlistValue {
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, PlistArray, PlistDict> value;

    PlistValue() = default;
    template <class T>
    PlistValue(T v) : value(std::move(v)) {}
    PlistValue(int v) : value(std::int64_t{v}) {}
    PlistValue(const char* v) : value(std::string(v)) {}

    template <class T>
    const T* get() const { return std::get_if<T>(&value); }
    const PlistValue* find(const std::string& key) const;
};

// Parses XML or binary property-list bytes; none when they are not one.
std::optional<PlistValue> parsePlist(const Data& bytes);
std::optional<PlistValue> readPlistFile(const std::filesystem::path& path);
Data xmlPlist(const PlistValue& value);

// A value as text: strings as they are, numbers shortest ("1", "2.5"),
// "true"/"false", data as "<0a1b>"; lists "(\n    a,\n    b\n)" and
// dictionaries "{\n    key = value;\n}", nested ones indented further.
std::string describe(const PlistValue& value);

}  // namespace foundation
