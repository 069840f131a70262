// The keychain file (a property list under the data folder) and the typed
// values the keychain wrapper reads out of its items.
#include "app/core/keychain_wrapper.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/seed_names.h"

QUORIN_FUZZ_TARGET(keychain) {
    auto file = quorin::fuzz::writeInput("keychain", "keychain.plist", data, size);

    // The item value alone, as the typed number reader sees it.
    (void)quorin::KeychainWrapper::decodeNumber(foundation::Data(data, data + size));

    auto store = foundation::Keychain::inFile(file, quorin::fuzz::keychainOwner);
    quorin::KeychainWrapper wrapper(quorin::fuzz::keychainService, std::nullopt, store.get());
    for (const auto& key : wrapper.allAccounts()) {
        (void)wrapper.itemAccessibility(key);
        (void)wrapper.objectValue(key);
        (void)wrapper.stringValue(key);
        (void)wrapper.dataValue(key);
        (void)wrapper.dataReference(key);
    }
    // Writing beside damaged items keeps the store readable.
    if (!wrapper.setString("en", "languageCode")) return;
    auto reopened = foundation::Keychain::inFile(file, quorin::fuzz::keychainOwner);
    quorin::KeychainWrapper check(quorin::fuzz::keychainService, std::nullopt, reopened.get());
    if (check.stringValue("languageCode") != std::optional<std::string>("en"))
        quorin::fuzz::fail("a keychain value written beside damaged items does not read back");
}
