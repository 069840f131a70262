// The application identifiers of the outside services started at launch:
// configuration of the build, kept in the bundle resource
// "ServiceIdentifiers" (type "plist"), never in code.
#pragma once

#include <optional>
#include <string>

namespace quorin {

struct ServiceIdentifiers {
    std::optional<std::string> socialLoginApplicationIdentifier;     // 15 decimal digits
    std::optional<std::string> pushNotificationApplicationIdentifier;  // a 36-character UUID
};

inline constexpr const char* serviceIdentifiersResource = "ServiceIdentifiers";

// Reads the resource; a missing or malformed value is left out with a
// console line naming it ("Missing service identifier: <key>").
ServiceIdentifiers loadServiceIdentifiers();

}  // namespace quorin
