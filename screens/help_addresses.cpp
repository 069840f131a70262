/*
 * Reads the help screens' configuration from a property list and hands out only values that pass a
 * check. Both lookups go through readText, which opens and parses the resource again at each call;
 * addresses must also pass isWebAddress. A failed lookup gives an empty optional and a console
 * line naming the key, so callers need only test the result.
 */
#include "screens/help_addresses.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/plist.h"

namespace quorin {

namespace {

std::optional<std::string> readText(const char* key) {
    std::optional<foundation::PlistValue> root;
    if (auto path = foundation::Bundle::main().pathForResource(helpAddressesResource, "plist"))
        root = foundation::readPlistFile(*path);
    // The pointers reach into root, so the text is copied out before root goes. A missing file, a
    // missing key, a value of another type and an empty text all end as nullopt.
    const foundation::PlistValue* value = root ? root->find(key) : nullptr;
    const std::string* text = value ? value->get<std::string>() : nullptr;
    if (text && !text->empty()) return *text;
    return std::nullopt;
}

const char* keyOf(HelpAddress which) {
    switch (which) {
    case HelpAddress::userManual: return "userManualAddress";
    case HelpAddress::support: return "supportAddress";
    case HelpAddress::tutorials: return "tutorialsAddress";
    case HelpAddress::store: return "storeAddress";
    }
    return "";
}

}  // namespace

bool isWebAddress(const std::string& text) {
    std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = text.substr(0, schemeEnd);
    // The comparison is case-sensitive: a scheme in capitals is refused.
    if (scheme != "https" && scheme != "http") return false;
    std::size_t hostStart = schemeEnd + 3;
    // The host runs to the first slash, question mark or hash, or to the end of the text. With
    // https the separator is found at 5, so the host starts at 8; a slash at 8 means an empty
    // host.
    std::size_t hostEnd = text.find_first_of("/?#", hostStart);
    std::string host = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (host.empty()) return false;
    // The character is taken as unsigned because isspace and iscntrl are undefined for negative
    // values, which bytes above 127 could otherwise give.
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); });
}

std::optional<std::string> helpAddress(HelpAddress which) {
    const char* key = keyOf(which);
    auto text = readText(key);
    if (text && isWebAddress(*text)) return text;
    foundation::error(std::string("Missing or invalid help address: ") + key);
    return std::nullopt;
}

std::optional<std::string> tutorialVideoIdentifier() {
    auto text = readText("tutorialVideoIdentifier");
    if (!text) foundation::error("Missing help video identifier: tutorialVideoIdentifier");
    return text;
}

}  // namespace quorin
