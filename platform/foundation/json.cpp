/*
 * Converts between JSON text and Json values through nlohmann's library. Reading feeds parser
 * events to a Builder, which fills the tree in place and can stop the parse; writing first copies
 * the tree into the library's ordered type, then prints that. The library's types stay inside this
 * file, and its failures come out as empty optionals.
 */
#include "platform/foundation/json.h"

#include <nlohmann/json.hpp>

namespace foundation {

namespace {

using Ordered = nlohmann::ordered_json;

// Builds the value from the parser's events on a stack of its own, and
// stops the parse at the first container past the depth limit.
class Builder : public nlohmann::json_sax<Ordered> {
public:
    explicit Builder(int depthLimit) : depthLimit_(depthLimit) {}

    // Moves the root out, so call it once, after a parse that succeeded.
    Json take() { return std::move(root_); }

    bool null() override { return add(Json()); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(std::int64_t{value})); }
    // The parser reports non-negative integers here and negative ones as signed. A parsed 5 is
    // therefore unsigned and does not equal Json(5), which holds a signed one.
    bool number_unsigned(number_unsigned_t value) override { return add(Json(std::uint64_t{value})); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(double{value})); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t&) override { return false; }  // not in JSON text
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override {
        key_ = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The new value in the open container, or as the root; the place it took.
    Json* place(Json value) {
        if (open_.empty()) {
            // With no container open the value is the whole document, a bare number or string
            // included.
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        // A repeated key replaces the earlier value but keeps its position. The key is used up
        // here, before a nested object's own keys overwrite key_.
        return container.isArray() ? &container.push(std::move(value)) : &container.set(key_, std::move(value));
    }
    bool add(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        // With a limit of 1, "[]" passes and "[[]]" fails at the second bracket, before anything
        // is stored for it.
        if (static_cast<int>(open_.size()) >= depthLimit_) return false;
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        // The container already sits in its parent, so only the pointer goes.
        open_.pop_back();
        return true;
    }

    int depthLimit_;
    Json root_;
    // The pointers stay valid because only the innermost container grows: its parents' vectors do
    // not move while it is open.
    std::vector<Json*> open_;  // the containers being filled, innermost last
    std::string key_;
};

// Recurses once per nesting level. Parsed values are bounded by the depth limit; values built in
// code are not.
Ordered toOrdered(const Json& value) {
    switch (value.kind()) {
    case Json::Kind::null: return nullptr;
    case Json::Kind::boolean: return value.asBool();
    case Json::Kind::integer: return value.asInteger();
    case Json::Kind::unsignedInteger: return value.asUnsigned();
    case Json::Kind::real: return value.asDouble();
    case Json::Kind::string: return value.asString();
    case Json::Kind::array: {
        Ordered out = Ordered::array();
        for (const auto& item : value.items()) out.push_back(toOrdered(item));
        return out;
    }
    case Json::Kind::object: {
        Ordered out = Ordered::object();
        // The ordered type appends a new key at the end, which keeps the members' order.
        for (const auto& [key, member] : value.members()) out[key] = toOrdered(member);
        return out;
    }
    }
    return nullptr;
}

}  // namespace

double Json::asDouble() const {
    switch (kind()) {
    // Integers beyond 2^53 may be rounded: 2^53 + 1 becomes 2^53.
    case Kind::integer: return static_cast<double>(asInteger());
    case Kind::unsignedInteger: return static_cast<double>(asUnsigned());
    // Throws std::bad_variant_access when the value is not a number.
    default: return std::get<double>(value_);
    }
}

// A linear search. The pointer refers into this value and may dangle once a member is added.
const Json* Json::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& [name, member] : members())
        if (name == key) return &member;
    return nullptr;
}

Json& Json::set(std::string key, Json value) {
    // Throws when the value is not an object. The returned reference lasts until a later member
    // makes the vector reallocate.
    auto& members = std::get<Members>(value_);
    for (auto& [name, member] : members) {
        if (name == key) return member = std::move(value);
    }
    return members.emplace_back(std::move(key), std::move(value)).second;
}

Json& Json::push(Json value) { return std::get<Array>(value_).emplace_back(std::move(value)); }

std::optional<std::string> Json::dump() const {
    try {
        return toOrdered(*this).dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;  // a string that is not UTF-8
    }
}

std::optional<Json> parseJson(std::string_view text, int depthLimit) {
    Builder builder(depthLimit);
    // Text left over after the first complete value also fails the parse.
    if (!Ordered::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return builder.take();
}

}  // namespace foundation
