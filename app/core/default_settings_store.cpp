/*
 * Expands the one settings field list into the key names and the key order, so both follow the
 * enum built from that same list.
 */
#include "app/core/default_settings_store.h"

#include <utility>

namespace quorin {

DefaultSettingsStore makeDefaultSettings() { return DefaultSettingsStore{}; }

std::string_view keyName(DefaultSettingsKeys key) {
    static constexpr std::string_view names[] = {
#define QUORIN_KEY_NAME(kind, name, initial, fallback) #name,
        QUORIN_SETTINGS_FIELDS(QUORIN_KEY_NAME)
#undef QUORIN_KEY_NAME
    };
    // Unchecked index: `key` must be a declared case.
    return names[static_cast<std::size_t>(key)];
}

const std::array<DefaultSettingsKeys, settingsFieldCount>& allDefaultSettingsKeys() {
    static const auto keys = [] {
        std::array<DefaultSettingsKeys, settingsFieldCount> k{};
        for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<DefaultSettingsKeys>(i);
        auto at = [&](DefaultSettingsKeys key) { return static_cast<std::size_t>(key); };
        // Each swap finds its slots by raw value, which works because k[i] still equals i for the
        // keys it moves.
        std::swap(k[at(DefaultSettingsKeys::debevecSamples)], k[at(DefaultSettingsKeys::debevecLambda)]);
        std::swap(k[at(DefaultSettingsKeys::isOverexposureOn)], k[at(DefaultSettingsKeys::isTiltmeterOn)]);
        return k;
    }();
    return keys;
}

}  // namespace quorin
