// KeychainWrapper: typed values kept as generic-password keychain items, one
// item per key (the key is the item's account), under one service name.
//
// Numbers and Booleans are stored in a small typed byte encoding (a tag, the
// type and eight little-endian bytes), never as an unchecked archive: data
// that is not exactly such an encoding reads back as none.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/foundation/data.h"
#include "platform/foundation/keychain.h"

namespace quorin {

enum class KeychainItemAccessibility {
    afterFirstUnlock,
    afterFirstUnlockThisDeviceOnly,
    always,
    whenPasscodeSetThisDeviceOnly,
    alwaysThisDeviceOnly,
    whenUnlocked,
    whenUnlockedThisDeviceOnly,
};

// The attribute value stored for each case; `always` and
// `alwaysThisDeviceOnly` share the after-first-unlock values.
const char* keychainAccessibilityTable(KeychainItemAccessibility accessibility);
// A case whose value equals the constant (for a shared value, the first of
// the two cases); none for an unknown constant.
std::optional<KeychainItemAccessibility> fromAttributeConstant(const std::string& constant);

// A stored number: what the typed setters write and objectValue returns.
using KeychainNumber = std::variant<std::int64_t, float, double, bool>;

// Fallback service name when the bundle has no identifier.
inline constexpr const char* fallbackKeychainServiceName = "QuorinKeychain";
const std::string& defaultKeychainServiceName();

class KeychainWrapper {
public:
    using Accessibility = std::optional<KeychainItemAccessibility>;

    explicit KeychainWrapper(std::string serviceName, std::optional<std::string> accessGroup = std::nullopt,
                             foundation::Keychain* keychain = nullptr);
    virtual ~KeychainWrapper() = default;

    // The instance the program uses: the default service name, no group.
    static KeychainWrapper& shared();

    const std::string& serviceName() const { return serviceName_; }
    const std::optional<std::string>& accessGroup() const { return accessGroup_; }

    bool containsValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<KeychainItemAccessibility> itemAccessibility(const std::string& key) const;
    std::set<std::string> allAccounts() const;

    std::optional<std::int64_t> integerValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<float> floatValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<double> doubleValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<bool> boolValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<std::string> stringValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<KeychainNumber> objectValue(const std::string& key, Accessibility a = std::nullopt) const;
    std::optional<foundation::Data> dataValue(const std::string& key, Accessibility a = std::nullopt) const;
    // A persistent reference to the item.
    std::optional<foundation::Data> dataReference(const std::string& key, Accessibility a = std::nullopt) const;

    bool setInteger(std::int64_t value, const std::string& key, Accessibility a = std::nullopt);
    bool setFloat(float value, const std::string& key, Accessibility a = std::nullopt);
    bool setDouble(double value, const std::string& key, Accessibility a = std::nullopt);
    bool setBool(bool value, const std::string& key, Accessibility a = std::nullopt);
    bool setString(const std::string& value, const std::string& key, Accessibility a = std::nullopt);
    bool setObject(const KeychainNumber& value, const std::string& key, Accessibility a = std::nullopt);
    bool setData(const foundation::Data& value, const std::string& key, Accessibility a = std::nullopt);

    bool removeValue(const std::string& key, Accessibility a = std::nullopt);
    bool removeAllItems();
    // Deletes every item of every class that belongs to this application.
    static void deleteAllItemClasses(foundation::Keychain* keychain = nullptr);

    bool updateData(const foundation::Data& value, const std::string& key, Accessibility a = std::nullopt);
    foundation::KeychainQuery makeQuery(const std::string& key, Accessibility a = std::nullopt) const;

    // The typed byte encoding of a number, and its strict reading.
    static foundation::Data encodeNumber(const KeychainNumber& number);
    static std::optional<KeychainNumber> decodeNumber(const foundation::Data& data);

private:
    foundation::Keychain& keychain() const;
    std::string serviceName_;
    std::optional<std::string> accessGroup_;
    foundation::Keychain* keychain_;  // none: the system keychain
};

// Writers for the program's keychain keys, all through KeychainWrapper::shared().
class KeychainFunctions {
public:
    static bool saveLanguageCode(const std::string& code);
    static bool saveLanguageCodeAsistant(const std::string& asistant);
    static bool saveSignatureNameText(const std::string& text);
    static bool saveSignatureNameSwitch(bool state);
    static bool saveSignatureUrlSwitchText(const std::string& text);
    static bool saveSignatureUrlSwitch(bool state);
    static bool saveFirstOpen();
};

}  // namespace quorin
