/*
 * Reads two service identifiers from a property list in the main bundle and lets each through only
 * when its text has the expected shape. One helper does lookup, type check and shape check, so an
 * absent file, an absent key, a non-string value and malformed text all end alike: an empty
 * optional and a console error. The two values are judged separately, so one can load while the
 * other is left out.
 */
#include "app/core/service_identifiers.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/plist.h"

namespace quorin {

namespace {

bool isDigits(const std::string& s, std::size_t count) {
    // The unsigned char parameter matters: std::isdigit is undefined for negative values, which a
    // plain char above 127 can give.
    return s.size() == count && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12; hex digits pass in
        // either case.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::optional<std::string> read(const foundation::PlistValue* root, const char* key, bool (*valid)(const std::string&)) {
    const foundation::PlistValue* value = root ? root->find(key) : nullptr;
    const std::string* text = value ? value->get<std::string>() : nullptr;
    if (text && valid(*text)) return *text;
    foundation::error(std::string("Missing service identifier: ") + key);
    return std::nullopt;
}

}  // namespace

ServiceIdentifiers loadServiceIdentifiers() {
    std::optional<foundation::PlistValue> root;
    if (auto path = foundation::Bundle::main().pathForResource(serviceIdentifiersResource, "plist"))
        root = foundation::readPlistFile(*path);
    // Null when no list was read; both reads still run, so each key gets its own console line.
    const foundation::PlistValue* dict = root ? &*root : nullptr;
    return {read(dict, "socialLoginApplicationIdentifier", [](const std::string& s) { return isDigits(s, 15); }),
            read(dict, "pushNotificationApplicationIdentifier", isUUID)};
}

}  // namespace quorin
