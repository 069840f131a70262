/*
 * Turns a PlistValue tree into readable text by walking it recursively and appending to one
 * string. Dictionary entries come out in key order, because the map is sorted, and an empty value
 * adds no text.
 */
#include <charconv>
#include <cstdio>

#include "platform/foundation/plist.h"

namespace foundation {

namespace {

std::string numberText(double v) {
    char buffer[64];
    // Without a format argument this gives the shortest text that reads back as the same double.
    // It writes no terminating NUL, hence the string built from two pointers.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (error != std::errc{}) return "nan";
    return std::string(buffer, end);
}

void describeInto(const PlistValue& value, int depth, std::string& out) {
    // At depth 1 entries are indented by 8 spaces and the closing bracket by 4, in line with the
    // parent's entries.
    const std::string inner(std::size_t(depth + 1) * 4, ' '), closing(std::size_t(depth) * 4, ' ');
    if (auto* s = value.get<std::string>()) out += *s;
    else if (auto* b = value.get<bool>()) out += *b ? "true" : "false";
    else if (auto* i = value.get<std::int64_t>()) out += std::to_string(*i);
    else if (auto* d = value.get<double>()) out += numberText(*d);
    else if (auto* data = value.get<Data>()) {
        out += '<';
        char hex[3];
        for (auto byte : *data) {
            std::snprintf(hex, sizeof hex, "%02x", unsigned(byte));
            out += hex;
        }
        out += '>';
    } else if (auto* list = value.get<PlistArray>()) {
        out += "(\n";
        for (std::size_t k = 0; k < list->size(); ++k) {
            out += inner;
            describeInto((*list)[k], depth + 1, out);
            out += k + 1 < list->size() ? ",\n" : "\n";
        }
        out += closing + ")";
    } else if (auto* dict = value.get<PlistDict>()) {
        out += "{\n";
        for (const auto& [key, entry] : *dict) {
            out += inner + key + " = ";
            describeInto(entry, depth + 1, out);
            out += ";\n";
        }
        out += closing + "}";
    }
}

}  // namespace

std::string describe(const PlistValue& value) {
    std::string out;
    describeInto(value, 0, out);
    return out;
}

}  // namespace foundation
