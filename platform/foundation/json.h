// A JSON value: null, a Bool, a number (a signed or an unsigned integer, or
// a real, kept apart as they were written), a string, an array or an object
// whose members keep the order they were set in.
//
// parseJson reads outside input: it fails, never throws, on anything that is
// not JSON, and on nesting deeper than its limit (so no input can exhaust
// the stack of whatever walks the value). dump writes the compact form,
// members in their order; the same value always writes the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Json {
public:
    enum class Kind { null, boolean, integer, unsignedInteger, real, string, array, object };
    using Array = std::vector<Json>;
    using Members = std::vector<std::pair<std::string, Json>>;

    Json() = default;  // null
    Json(std::nullptr_t) {}
    Json(bool value) : value_(value) {}
    Json(int value) : value_(std::int64_t{value}) {}
    Json(std::int64_t value) : value_(value) {}
    Json(std::uint64_t value) : value_(value) {}
    Json(double value) : value_(value) {}
    Json(std::string value) : value_(std::move(value)) {}
    Json(const char* value) : value_(std::string(value)) {}
    static Json array() { return Json(Array{}); }
    static Json object() { return Json(Members{}); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::boolean; }
    // A signed or an unsigned integer.
    bool isInteger() const { return kind() == Kind::integer || kind() == Kind::unsignedInteger; }
    bool isUnsigned() const { return kind() == Kind::unsignedInteger; }
    bool isReal() const { return kind() == Kind::real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return kind() == Kind::string; }
    bool isArray() const { return kind() == Kind::array; }
    bool isObject() const { return kind() == Kind::object; }

    // The value as its kind; the caller checks the kind first.
    bool asBool() const { return std::get<bool>(value_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(value_); }
    std::uint64_t asUnsigned() const { return std::get<std::uint64_t>(value_); }
    // Any number as a double.
    double asDouble() const;
    const std::string& asString() const { return std::get<std::string>(value_); }
    const Array& items() const { return std::get<Array>(value_); }
    const Members& members() const { return std::get<Members>(value_); }

    // An object's member; none when it has no such key (or is no object).
    const Json* find(std::string_view key) const;
    // Sets an object's member: in place when the key is there, else last.
    Json& set(std::string key, Json value);
    // Adds an item at an array's end. Out of line: inlined into a loop,
    // GCC took the moved-from variant for uninitialised and warned.
    Json& push(Json value);

    // The compact text; none when a string in it is not UTF-8.
    std::optional<std::string> dump() const;

    friend bool operator==(const Json&, const Json&) = default;

private:
    explicit Json(Array value) : value_(std::move(value)) {}
    explicit Json(Members value) : value_(std::move(value)) {}

    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Members> value_;
};

// How deep arrays and objects may nest in text parseJson reads.
inline constexpr int jsonDepthLimit = 128;

// `text` as one JSON value; none when it is not JSON or nests deeper than
// `depthLimit`.
std::optional<Json> parseJson(std::string_view text, int depthLimit = jsonDepthLimit);

}  // namespace foundation
