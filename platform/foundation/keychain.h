// The keychain: generic items addressed by class, service, account and access
// group, with add / copy-matching / update / delete, as the system code's
// keychain wrapper expects of it.
//
// Two stores: one in memory (tests) and one in a file under the data folder
// (the application; file mode 0600). Every item records the application that
// added it, and a store only ever answers for the application it was opened
// for, so a delete "of every item of a class" never reaches another
// application's items.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace foundation {

enum class KeychainStatus : int {
    success = 0,
    duplicateItem = -25299,
    itemNotFound = -25300,
    param = -50,
    ioFailure = -36,
};

// Accessibility attribute values.
namespace accessible {
inline constexpr const char* afterFirstUnlock = "afterFirstUnlock";
inline constexpr const char* afterFirstUnlockThisDeviceOnly = "afterFirstUnlockThisDeviceOnly";
inline constexpr const char* always = "always";
inline constexpr const char* alwaysThisDeviceOnly = "alwaysThisDeviceOnly";
inline constexpr const char* whenPasscodeSetThisDeviceOnly = "whenPasscodeSetThisDeviceOnly";
inline constexpr const char* whenUnlocked = "whenUnlocked";
inline constexpr const char* whenUnlockedThisDeviceOnly = "whenUnlockedThisDeviceOnly";
}  // namespace accessible

enum class KeychainItemClass { genericPassword, internetPassword, certificate, key, identity };

enum class KeychainMatchLimit { one, all };

struct KeychainQuery {
    KeychainItemClass itemClass = KeychainItemClass::genericPassword;
    std::optional<std::string> service;
    std::optional<Data> account;
    std::optional<Data> generic;
    std::optional<std::string> accessGroup;
    std::optional<std::string> accessible;  // accessibility constant's name
    std::optional<Data> valueData;          // for add
    KeychainMatchLimit matchLimit = KeychainMatchLimit::one;
};

struct KeychainItem {
    KeychainItemClass itemClass = KeychainItemClass::genericPassword;
    std::string service;
    Data account;
    Data generic;
    std::optional<std::string> accessGroup;
    std::string accessible;
    Data value;
    std::uint64_t reference = 0;  // persistent reference, unique per store
    std::string owner;            // application that added the item
};

class Keychain {
public:
    virtual ~Keychain() = default;

    KeychainStatus add(const KeychainQuery& query);
    // Items matching every attribute the query names (one or all).
    KeychainStatus copyMatching(const KeychainQuery& query, std::vector<KeychainItem>& result) const;
    // Changes the matching items: a new value and, when given, accessibility.
    KeychainStatus update(const KeychainQuery& query, const Data& value, const std::optional<std::string>& accessible);
    KeychainStatus remove(const KeychainQuery& query);

    static std::unique_ptr<Keychain> inMemory(std::string owner);
    // A store kept in `file` (created with mode 0600).
    static std::unique_ptr<Keychain> inFile(std::filesystem::path file, std::string owner);

protected:
    explicit Keychain(std::string owner) : owner_(std::move(owner)) {}
    virtual bool persist() { return true; }
    std::vector<KeychainItem> items_;
    std::uint64_t nextReference_ = 1;
    std::string owner_;
    mutable std::mutex mutex_;

private:
    bool matches(const KeychainItem& item, const KeychainQuery& query) const;
};

// The keychain the application uses. Until one is installed it is a file
// store in the data folder owned by the main bundle's identifier.
Keychain& systemKeychain();
void installSystemKeychain(std::unique_ptr<Keychain> keychain);

}  // namespace foundation
