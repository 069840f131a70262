// The defaults file: a property list in the data folder.
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "fuzz/fuzz_target.h"
#include "platform/foundation/user_defaults.h"

QUORIN_FUZZ_TARGET(defaults) {
    auto file = quorin::fuzz::writeInput("defaults", "defaults.plist", data, size);

    foundation::UserDefaults defaults(file);
    // The keys the program reads, in each typed way.
    for (const char* key : {quorin::defaultSettingsKey, quorin::currentLanguageDefaultsKey, "firstOpen", "missing"}) {
        (void)defaults.data(key);
        (void)defaults.boolValue(key);
        (void)defaults.integer(key);
        (void)defaults.doubleValue(key);
        (void)defaults.string(key);
    }
    quorin::ObjectSavable savable(defaults);
    (void)savable.getObject<quorin::DefaultSettingsStore>(quorin::defaultSettingsKey);

    // A write after reading a damaged file must leave a file that reads back.
    defaults.setString(quorin::currentLanguageDefaultsKey, "en");
    foundation::UserDefaults reread(file);
    if (reread.string(quorin::currentLanguageDefaultsKey) != std::optional<std::string>("en"))
        quorin::fuzz::fail("the defaults file does not read back after a write");
}
