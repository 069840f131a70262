/*
 * Reads, writes and deletes keychain items for one service name and an optional access group.
 * Calls that take a key build their query with makeQuery. Typed setters turn their value into
 * bytes and end in setData, which adds the item or, when it already exists, goes on to updateData.
 * Typed getters run the other way: dataValue fetches the bytes, decodeNumber or a UTF-8 check vets
 * them, and numberAs converts a number to the type asked for. The savers at the end write fixed
 * keys through the shared instance.
 */
#include "app/core/keychain_wrapper.h"

#include <array>
#include <cstring>

#include "platform/foundation/bundle.h"

namespace quorin {

using foundation::Data;
using foundation::KeychainItemClass;
using foundation::KeychainMatchLimit;
using foundation::KeychainQuery;
using foundation::KeychainStatus;
namespace accessible = foundation::accessible;

const char* keychainAccessibilityTable(KeychainItemAccessibility a) {
    switch (a) {
    case KeychainItemAccessibility::afterFirstUnlock: return accessible::afterFirstUnlock;
    case KeychainItemAccessibility::afterFirstUnlockThisDeviceOnly: return accessible::afterFirstUnlockThisDeviceOnly;
    case KeychainItemAccessibility::always: return accessible::afterFirstUnlock;
    case KeychainItemAccessibility::whenPasscodeSetThisDeviceOnly: return accessible::whenPasscodeSetThisDeviceOnly;
    case KeychainItemAccessibility::alwaysThisDeviceOnly: return accessible::afterFirstUnlockThisDeviceOnly;
    case KeychainItemAccessibility::whenUnlocked: return accessible::whenUnlocked;
    case KeychainItemAccessibility::whenUnlockedThisDeviceOnly: return accessible::whenUnlockedThisDeviceOnly;
    }
    // Reached only by a value outside the enumeration, such as a cast integer, since each
    // enumerator returns above.
    return accessible::whenUnlocked;
}

std::optional<KeychainItemAccessibility> fromAttributeConstant(const std::string& constant) {
    // The loop needs the enumerators to run without gaps from 0 and whenUnlockedThisDeviceOnly to
    // stay last; a case added after it would not be tried. Order also settles shared values: the
    // after-first-unlock constant matches afterFirstUnlock at i = 0, before always at i = 2.
    for (int i = 0; i <= static_cast<int>(KeychainItemAccessibility::whenUnlockedThisDeviceOnly); ++i) {
        auto a = static_cast<KeychainItemAccessibility>(i);
        if (constant == keychainAccessibilityTable(a)) return a;
    }
    return std::nullopt;
}

const std::string& defaultKeychainServiceName() {
    // Worked out on the first call and then kept, so the returned reference stays valid and the
    // name cannot change while the program runs.
    static const std::string name = [] {
        auto id = foundation::Bundle::main().bundleIdentifier();
        return id.empty() ? std::string(fallbackKeychainServiceName) : id;
    }();
    return name;
}

// The keychain pointer is stored but not owned, so a store passed here must outlive the wrapper.
// Null is allowed and is resolved at each use by keychain().
KeychainWrapper::KeychainWrapper(std::string serviceName, std::optional<std::string> accessGroup,
                                 foundation::Keychain* keychain)
    : serviceName_(std::move(serviceName)), accessGroup_(std::move(accessGroup)), keychain_(keychain) {}

KeychainWrapper& KeychainWrapper::shared() {
    static KeychainWrapper wrapper(defaultKeychainServiceName());
    return wrapper;
}

foundation::Keychain& KeychainWrapper::keychain() const {
    return keychain_ ? *keychain_ : foundation::systemKeychain();
}

// Builds the query that the keyed reads, writes and removals share, so that they all describe an
// item in the same way.
KeychainQuery KeychainWrapper::makeQuery(const std::string& key, Accessibility a) const {
    KeychainQuery q;
    q.itemClass = KeychainItemClass::genericPassword;
    q.service = serviceName_;
    // Left unset when no accessibility is given, so that the search is not narrowed by it.
    if (a) q.accessible = keychainAccessibilityTable(*a);
    if (accessGroup_) q.accessGroup = accessGroup_;
    // The same key bytes fill both attributes. Changing the form of either would stop the query
    // from describing items already stored.
    q.generic = foundation::dataFromString(key);
    q.account = foundation::dataFromString(key);
    return q;
}

// Fetches the whole value to answer, so any failed lookup counts as not contained, not just a
// missing item.
bool KeychainWrapper::containsValue(const std::string& key, Accessibility a) const {
    return dataValue(key, a).has_value();
}

std::optional<Data> KeychainWrapper::dataValue(const std::string& key, Accessibility a) const {
    std::vector<foundation::KeychainItem> items;
    if (keychain().copyMatching(makeQuery(key, a), items) != KeychainStatus::success) return std::nullopt;
    // Relies on a success status meaning that at least one item was returned.
    return items.front().value;
}

std::optional<Data> KeychainWrapper::dataReference(const std::string& key, Accessibility a) const {
    std::vector<foundation::KeychainItem> items;
    if (keychain().copyMatching(makeQuery(key, a), items) != KeychainStatus::success) return std::nullopt;
    auto ref = items.front().reference;
    Data data(8);
    // Writes the reference lowest byte first: 0x0102 becomes 02 01 followed by six zero bytes.
    for (int i = 0; i < 8; ++i) data[i] = static_cast<std::uint8_t>(ref >> (8 * i));
    return data;
}

// Asks without an accessibility, since that is what is being looked up. An item saved with always
// reads back as afterFirstUnlock, because both store the same constant.
std::optional<KeychainItemAccessibility> KeychainWrapper::itemAccessibility(const std::string& key) const {
    std::vector<foundation::KeychainItem> items;
    if (keychain().copyMatching(makeQuery(key), items) != KeychainStatus::success) return std::nullopt;
    return fromAttributeConstant(items.front().accessible);
}

std::set<std::string> KeychainWrapper::allAccounts() const {
    KeychainQuery q;
    q.service = serviceName_;
    if (accessGroup_) q.accessGroup = accessGroup_;
    q.matchLimit = KeychainMatchLimit::all;
    std::vector<foundation::KeychainItem> items;
    std::set<std::string> accounts;
    // A failed search gives an empty set, which callers cannot tell from a service with no items.
    if (keychain().copyMatching(q, items) != KeychainStatus::success) return accounts;
    for (const auto& item : items) accounts.emplace(item.account.begin(), item.account.end());
    return accounts;
}

namespace {
// Leads each encoded number. Changing these bytes or the type letters below would make numbers
// already stored read back as none.
constexpr std::array<std::uint8_t, 4> numberTag = {0x00, 'Q', 'N', '#'};
enum : std::uint8_t { tagInt = 'i', tagFloat = 'f', tagDouble = 'd', tagBool = 'b' };

// Checks the pattern of lead and continuation bytes. E2 82 AC passes: E2 asks for two more bytes,
// both have the form 10xxxxxx, and i moves on by 3. Empty data is valid.
bool validUTF8(const Data& d) {
    for (std::size_t i = 0; i < d.size();) {
        std::uint8_t c = d[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Refuses a stray continuation byte or a sequence cut short, before the loop below reads
        // ahead. For E2 82 alone, 2 bytes remain and extra is 2, so it fails.
        if (extra < 0 || d.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((d[i + k] & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}
}  // namespace

// Gives 13 bytes: four of tag, one type letter and eight of value. The integer 1 becomes the tag,
// 'i', 01 and seven zero bytes; -1 ends in eight FF bytes.
Data KeychainWrapper::encodeNumber(const KeychainNumber& number) {
    Data data(numberTag.begin(), numberTag.end());
    std::uint64_t bits = 0;
    std::uint8_t type = std::visit(
        [&](auto v) -> std::uint8_t {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, std::int64_t>) {
                bits = static_cast<std::uint64_t>(v);
                return tagInt;
            } else if constexpr (std::is_same_v<T, float>) {
                std::uint32_t b;
                // Copies the bit pattern instead of converting the value, so the float comes back
                // bit for bit. 1.0f is 0x3F800000, stored as 00 00 80 3F and four zero bytes.
                std::memcpy(&b, &v, 4);
                bits = b;
                return tagFloat;
            } else if constexpr (std::is_same_v<T, double>) {
                std::memcpy(&bits, &v, 8);
                return tagDouble;
            } else {
                bits = v ? 1 : 0;
                return tagBool;
            }
        },
        number);
    data.push_back(type);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return data;
}

std::optional<KeychainNumber> KeychainWrapper::decodeNumber(const Data& data) {
    // The size test must come first: it keeps the tag comparison and the reads below inside the
    // data.
    if (data.size() != numberTag.size() + 9 || !std::equal(numberTag.begin(), numberTag.end(), data.begin()))
        return std::nullopt;
    std::uint64_t bits = 0;
    // Each byte is widened before the shift, as a shift of 32 or more would overflow a plain int.
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(data[numberTag.size() + 1 + i]) << (8 * i);
    switch (data[numberTag.size()]) {
    case tagInt: return KeychainNumber(static_cast<std::int64_t>(bits));
    case tagFloat: {
        float f;
        auto b = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b, 4);
        return KeychainNumber(f);
    }
    case tagDouble: {
        double d;
        std::memcpy(&d, &bits, 8);
        return KeychainNumber(d);
    }
    case tagBool:
        // encodeNumber writes only 0 or 1 for a Boolean, so a larger value is not one of its
        // encodings.
        if (bits > 1) return std::nullopt;
        return KeychainNumber(bits == 1);
    default: return std::nullopt;
    }
}

// Returns the number in the type it was stored with; a missing item and bytes that are not an
// encoded number both give none.
std::optional<KeychainNumber> KeychainWrapper::objectValue(const std::string& key, Accessibility a) const {
    auto data = dataValue(key, a);
    if (!data) return std::nullopt;
    return decodeNumber(*data);
}

namespace {
// A number read as another type converts as a number object does.
template <class T>
std::optional<T> numberAs(const std::optional<KeychainNumber>& n) {
    if (!n) return std::nullopt;
    return std::visit(
        [](auto v) -> std::optional<T> {
            if constexpr (std::is_floating_point_v<decltype(v)> && std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                // Keeps the cast to an integer within the range of int64_t, whose limit is about
                // 9.223e18. The test is written as a negation so that NaN, which fails both
                // comparisons, also gives none. 2.7 passes and is cut to 2.
                if (!(v > -9.2e18 && v < 9.2e18)) return std::nullopt;
            }
            // Any nonzero number reads as true, so 0.5 is true although its integer reading is 0.
            if constexpr (std::is_same_v<T, bool>) return v != 0;
            else return static_cast<T>(v);
        },
        *n);
}
}  // namespace

// The stored type need not match the one asked for: a value written by setDouble can be read here,
// with its fraction dropped.
std::optional<std::int64_t> KeychainWrapper::integerValue(const std::string& key, Accessibility a) const {
    return numberAs<std::int64_t>(objectValue(key, a));
}
std::optional<float> KeychainWrapper::floatValue(const std::string& key, Accessibility a) const {
    return numberAs<float>(objectValue(key, a));
}
std::optional<double> KeychainWrapper::doubleValue(const std::string& key, Accessibility a) const {
    return numberAs<double>(objectValue(key, a));
}
std::optional<bool> KeychainWrapper::boolValue(const std::string& key, Accessibility a) const {
    return numberAs<bool>(objectValue(key, a));
}

std::optional<std::string> KeychainWrapper::stringValue(const std::string& key, Accessibility a) const {
    auto data = dataValue(key, a);
    if (!data || !validUTF8(*data)) return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool KeychainWrapper::setData(const Data& value, const std::string& key, Accessibility a) {
    auto q = makeQuery(key, a);
    q.valueData = value;
    // Set even when the caller gave none, so a new item is added with whenUnlocked.
    q.accessible = keychainAccessibilityTable(a.value_or(KeychainItemAccessibility::whenUnlocked));
    auto status = keychain().add(q);
    if (status == KeychainStatus::success) return true;
    // Passes on the caller's own a, not the default used for adding. With none given, the update
    // can therefore reach an item stored under another accessibility.
    if (status == KeychainStatus::duplicateItem) return updateData(value, key, a);
    return false;
}

bool KeychainWrapper::setObject(const KeychainNumber& value, const std::string& key, Accessibility a) {
    return setData(encodeNumber(value), key, a);
}
bool KeychainWrapper::setInteger(std::int64_t value, const std::string& key, Accessibility a) {
    return setObject(value, key, a);
}
bool KeychainWrapper::setFloat(float value, const std::string& key, Accessibility a) { return setObject(value, key, a); }
bool KeychainWrapper::setDouble(double value, const std::string& key, Accessibility a) {
    return setObject(value, key, a);
}
bool KeychainWrapper::setBool(bool value, const std::string& key, Accessibility a) { return setObject(value, key, a); }
// Stores the bare text bytes with no tag or type letter, so ordinary text read through the number
// getters gives none.
bool KeychainWrapper::setString(const std::string& value, const std::string& key, Accessibility a) {
    return setData(foundation::dataFromString(value), key, a);
}

// The accessibility, when given, narrows the query; only the value changes,
// so an existing item keeps its accessibility.
bool KeychainWrapper::updateData(const Data& value, const std::string& key, Accessibility a) {
    return keychain().update(makeQuery(key, a), value, std::nullopt) == KeychainStatus::success;
}

bool KeychainWrapper::removeValue(const std::string& key, Accessibility a) {
    return keychain().remove(makeQuery(key, a)) == KeychainStatus::success;
}

// Limited to this wrapper's service name and, if set, its access group, unlike
// deleteAllItemClasses.
bool KeychainWrapper::removeAllItems() {
    KeychainQuery q;
    q.service = serviceName_;
    if (accessGroup_) q.accessGroup = accessGroup_;
    q.matchLimit = KeychainMatchLimit::all;
    return keychain().remove(q) == KeychainStatus::success;
}

// Sets neither service nor group, so items saved under other service names go too.
void KeychainWrapper::deleteAllItemClasses(foundation::Keychain* keychain) {
    auto& store = keychain ? *keychain : foundation::systemKeychain();
    for (auto cls : {KeychainItemClass::genericPassword, KeychainItemClass::internetPassword,
                     KeychainItemClass::certificate, KeychainItemClass::key, KeychainItemClass::identity}) {
        KeychainQuery q;
        q.itemClass = cls;
        q.matchLimit = KeychainMatchLimit::all;
        // The status is dropped, so a failure in one class does not keep the later ones from being
        // tried.
        store.remove(q);  // the store only ever holds and deletes this application's items
    }
}

// These savers give no accessibility, so a first save uses whenUnlocked. The key strings name
// stored items and must keep their exact spelling and case, or earlier values are no longer found.
bool KeychainFunctions::saveLanguageCode(const std::string& code) {
    return KeychainWrapper::shared().setString(code, "LanguageCode");
}
bool KeychainFunctions::saveLanguageCodeAsistant(const std::string& asistant) {
    return KeychainWrapper::shared().setString(asistant, "LanguageCodeAsistant");
}
bool KeychainFunctions::saveSignatureNameText(const std::string& text) {
    return KeychainWrapper::shared().setString(text, "SignatureNameText");
}
bool KeychainFunctions::saveSignatureNameSwitch(bool state) {
    return KeychainWrapper::shared().setBool(state, "signatureNameSwitch");
}
bool KeychainFunctions::saveSignatureUrlSwitchText(const std::string& text) {
    return KeychainWrapper::shared().setString(text, "SignatureUrlSwitchText");
}
bool KeychainFunctions::saveSignatureUrlSwitch(bool state) {
    return KeychainWrapper::shared().setBool(state, "SignatureUrlSwitch");
}
bool KeychainFunctions::saveFirstOpen() { return KeychainWrapper::shared().setInteger(1, "isQuorinFirstOpen"); }

}  // namespace quorin
