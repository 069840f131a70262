// The crop component's own texts ("Reset", "Cancel", "Done", "Original",
// "Square") from the string table "TesseraLocalizable" of its resource
// bundle, in the user's preferred language; the key itself when the bundle
// or the text is missing.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/component_bundle.h"

namespace quorin {

inline constexpr const char* cropBundleIdentifier = "app.quorin.crop";
inline constexpr const char* cropStringTable = "TesseraLocalizable";

// "Resource.bundle" inside the component's bundle, resolved once (thread
// safe) and kept; none when either cannot be found.
const std::optional<foundation::ComponentBundle>& cropResourceBundle();

std::string cropLocalized(const std::string& key);
// The same through a given bundle.
std::string cropLocalized(const std::string& key, const std::optional<foundation::ComponentBundle>& bundle);

}  // namespace quorin
