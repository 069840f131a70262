/*
 * Converts between property-list bytes and the PlistValue tree, with libplist doing the parsing
 * and writing. Reading builds libplist's node tree, copies it recursively into values and frees
 * it; writing goes the other way and produces XML. Input that cannot be read, does not parse or is
 * nested too deeply gives an empty optional. Nodes and buffers from libplist are released here, so
 * callers deal only in values.
 */
#include "platform/foundation/plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace foundation {

// A value that is not a dictionary gives null just like a missing key, so callers need not check
// the type first. The pointer refers into this tree and is valid only while the entry exists.
const PlistValue* PlistValue::find(const std::string& key) const {
    auto* dict = get<PlistDict>();
    if (!dict) return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

namespace {

// Deeper nesting than any file of ours has is taken as damage: it would
// otherwise take a stack frame per level.
constexpr int kDeepestNesting = 128;

// None when the tree is nested deeper than kDeepestNesting.
std::optional<PlistValue> fromNode(plist_t node, int depth = 0) {
    // The root has depth 0, so a node at depth 128 is still read and one at 129 is refused. The
    // refusal passes up through each level, so the whole parse fails rather than returning a
    // cut-off tree.
    if (depth > kDeepestNesting) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PlistValue(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PlistValue(v);
    }
    case PLIST_STRING: {
        // By pointer and length: the copying accessor stops the process on
        // a string holding a NUL byte. The text ends there, as it would in C.
        std::uint64_t length = 0;
        // The pointer belongs to the node and must not be freed, unlike the buffer in the data
        // case below.
        const char* s = plist_get_string_ptr(node, &length);
        return PlistValue(s ? std::string(s, ::strnlen(s, length)) : std::string());
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Data data(bytes, bytes + length);
        // libplist hands over an allocated copy, which is released once its bytes are in `data`.
        std::free(bytes);
        return PlistValue(std::move(data));
    }
    case PLIST_ARRAY: {
        PlistArray array;
        std::uint32_t n = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < n; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item) return std::nullopt;
            array.push_back(std::move(*item));
        }
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistDict dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null key marks the end of the dictionary.
            if (!key) break;
            auto value = fromNode(item, depth + 1);
            if (value) dict.emplace(key, std::move(*value));
            // The map holds its own copy of the key by now. Freeing before the check below
            // releases it on the failure path too.
            std::free(key);
            if (!value) {
                std::free(it);
                return std::nullopt;
            }
        }
        std::free(it);
        return PlistValue(std::move(dict));
    }
    default:
        // Node types without a counterpart here, such as dates, become an empty value instead of
        // failing the parse.
        return PlistValue();
    }
}

// Builds nodes bottom-up; a container takes over the nodes added to it, so freeing the root frees
// them all. An integer of -3 goes out as a real and reads back as a double, so get<std::int64_t>()
// then finds nothing.
plist_t toNode(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> plist_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return plist_new_bool(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) {
                // libplist keeps integers unsigned; negative numbers are stored as reals.
                return v >= 0 ? plist_new_uint(static_cast<std::uint64_t>(v)) : plist_new_real(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, double>) return plist_new_real(v);
            else if constexpr (std::is_same_v<T, std::string>) return plist_new_string(v.c_str());
            else if constexpr (std::is_same_v<T, Data>)
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            else if constexpr (std::is_same_v<T, PlistArray>) {
                plist_t array = plist_new_array();
                for (const auto& item : v) plist_array_append_item(array, toNode(item));
                return array;
            } else if constexpr (std::is_same_v<T, PlistDict>) {
                plist_t dict = plist_new_dict();
                for (const auto& [key, item] : v) plist_dict_set_item(dict, key.c_str(), toNode(item));
                return dict;
            } else {
                // The empty value has no property-list form; it reads back as an empty string.
                return plist_new_string("");
            }
        },
        value.value);
}

}  // namespace

std::optional<PlistValue> parsePlist(const Data& bytes) {
    // libplist takes 32-bit lengths.
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t root = nullptr;
    const char* raw = reinterpret_cast<const char*>(bytes.data());
    if (plist_is_binary(raw, static_cast<std::uint32_t>(bytes.size())))
        plist_from_bin(raw, static_cast<std::uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(raw, static_cast<std::uint32_t>(bytes.size()), &root);
    // The root is still null when the parser rejected the bytes.
    if (!root) return std::nullopt;
    auto value = fromNode(root);
    // The values are full copies, so the nodes can go before the result is returned.
    plist_free(root);
    return value;
}

std::optional<PlistValue> readPlistFile(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parsePlist(*bytes);
}

Data xmlPlist(const PlistValue& value) {
    plist_t root = toNode(value);
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    Data data(xml, xml + length);
    std::free(xml);
    plist_free(root);
    return data;
}

}  // namespace foundation
