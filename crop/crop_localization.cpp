/*
 * Looks texts up by key in a bundle nested inside the crop component's own bundle, and hands the
 * key back when there is no bundle.
 */
#include "crop/crop_localization.h"

#include "platform/ui/device.h"

namespace quorin {

const std::optional<foundation::ComponentBundle>& cropResourceBundle() {
    // A function-local static: built once, safely, on first use.
    static const std::optional<foundation::ComponentBundle> bundle =
        []() -> std::optional<foundation::ComponentBundle> {
        // A failure of either lookup is kept as well: later calls get the same empty result
        // without searching again.
        auto component = foundation::ComponentBundle::withIdentifier(cropBundleIdentifier);
        if (!component) return std::nullopt;
        auto url = component->urlForResource("Resource", "bundle");
        if (!url) return std::nullopt;
        return foundation::ComponentBundle::atPath(*url);
    }();
    return bundle;
}

std::string cropLocalized(const std::string& key, const std::optional<foundation::ComponentBundle>& bundle) {
    if (!bundle) return key;
    // The key goes in twice, the second time as the text to fall back on.
    return bundle->localizedString(key, key, cropStringTable, ui::preferredLanguages());
}

std::string cropLocalized(const std::string& key) { return cropLocalized(key, cropResourceBundle()); }

}  // namespace quorin
