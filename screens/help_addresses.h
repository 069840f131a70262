// The addresses the help screens open and the what's-new video: build
// configuration, kept in the bundle resource "HelpAddresses" (type
// "plist") beside the service identifiers, never in code.
#pragma once

#include <optional>
#include <string>

namespace quorin {

inline constexpr const char* helpAddressesResource = "HelpAddresses";

enum class HelpAddress { userManual, support, tutorials, store };

// The address under its key when it is a web address (http or https, a
// host, no blanks); otherwise none, with one console line naming the key.
std::optional<std::string> helpAddress(HelpAddress which);
// The tutorial video's identifier; none (with a console line) when missing.
std::optional<std::string> tutorialVideoIdentifier();

// Whether `text` reads as a web address that can be requested.
bool isWebAddress(const std::string& text);

}  // namespace quorin
