// The stored settings record: JSON read back from the defaults.
#include <string_view>

#include "app/core/default_settings.h"
#include "fuzz/fuzz_target.h"

QUORIN_FUZZ_TARGET(settings) {
    quorin::fuzz::scratchFolder();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto record = quorin::JSONCoding<quorin::DefaultSettingsStore>::decode(text);
    if (!record) return;
    // What was read must save and read back: a load never leaves a record
    // that the next save cannot store.
    auto saved = quorin::JSONCoding<quorin::DefaultSettings>::encode(quorin::snapshot(*record));
    if (!saved) quorin::fuzz::fail("a loaded record cannot be saved");
    auto again = quorin::JSONCoding<quorin::DefaultSettingsStore>::decode(*saved);
    if (!again) quorin::fuzz::fail("a saved record does not load");
    if (quorin::JSONCoding<quorin::DefaultSettings>::encode(quorin::snapshot(*again)) != saved)
        quorin::fuzz::fail("a record changes between two saves");
}
