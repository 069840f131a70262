/*
 * Runs the keychain wrapper against an in-memory keychain and checks typed values, overwriting,
 * removal, separation by service and accessibility. The fixture builds a new store and wrapper for
 * each test, so those tests share no items and can run in any order. The last test does without
 * the fixture, because the functions it covers write through the process-wide shared wrapper.
 */
#include <gtest/gtest.h>

#include "app/core/keychain_wrapper.h"
#include "platform/foundation/keychain.h"

namespace {

using quorin::KeychainItemAccessibility;
using quorin::KeychainWrapper;

// Owns the store that the wrapper under test reads and writes through a raw pointer.
class KeychainWrapperTest : public ::testing::Test {
protected:
    // Must stay declared before the wrapper: members are built in order of declaration, and the
    // wrapper's initializer takes this pointer.
    std::unique_ptr<foundation::Keychain> store = foundation::Keychain::inMemory("app.quorin.camera");
    KeychainWrapper wrapper{"app.quorin.camera", std::nullopt, store.get()};
};

TEST_F(KeychainWrapperTest, TypedValuesRoundTrip) {
    EXPECT_TRUE(wrapper.setString("ar", "LanguageCode"));
    EXPECT_TRUE(wrapper.setBool(true, "signatureNameSwitch"));
    EXPECT_TRUE(wrapper.setInteger(1, "isQuorinFirstOpen"));
    EXPECT_TRUE(wrapper.setFloat(0.25f, "f"));
    EXPECT_TRUE(wrapper.setDouble(-2.5, "d"));
    EXPECT_TRUE(wrapper.setData({1, 2, 3}, "raw"));

    EXPECT_EQ(wrapper.stringValue("LanguageCode"), "ar");
    EXPECT_EQ(wrapper.boolValue("signatureNameSwitch"), true);
    EXPECT_EQ(wrapper.integerValue("isQuorinFirstOpen"), 1);
    EXPECT_EQ(wrapper.floatValue("f"), 0.25f);
    EXPECT_EQ(wrapper.doubleValue("d"), -2.5);
    // The fraction is cut off towards zero: -2.5 reads as -2, where rounding down would give -3.
    EXPECT_EQ(wrapper.integerValue("d"), -2);  // numbers convert as number objects do
    EXPECT_EQ(wrapper.dataValue("raw"), (foundation::Data{1, 2, 3}));
    EXPECT_TRUE(wrapper.containsValue("raw"));
    EXPECT_TRUE(wrapper.dataReference("raw"));

    // Bytes that are not exactly a typed number are no number.
    EXPECT_EQ(wrapper.integerValue("LanguageCode"), std::nullopt);
    EXPECT_EQ(wrapper.boolValue("raw"), std::nullopt);
    EXPECT_EQ(wrapper.objectValue("missing"), std::nullopt);
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so the item exists but reading it as text
    // gives nothing.
    wrapper.setData({0xff, 0xfe}, "notText");
    EXPECT_EQ(wrapper.stringValue("notText"), std::nullopt);
}

TEST_F(KeychainWrapperTest, SecondWriteUpdatesTheItem) {
    EXPECT_EQ(wrapper.stringValue("LanguageCode"), std::nullopt);
    EXPECT_TRUE(wrapper.setString("en", "LanguageCode"));
    EXPECT_TRUE(wrapper.setString("tr", "LanguageCode"));
    EXPECT_EQ(wrapper.stringValue("LanguageCode"), "tr");
    // One account after two writes shows that the second replaced the value and did not add
    // another item.
    EXPECT_EQ(wrapper.allAccounts(), (std::set<std::string>{"LanguageCode"}));
}

TEST_F(KeychainWrapperTest, RemovalAndAccounts) {
    EXPECT_TRUE(wrapper.allAccounts().empty());
    // Removing an account that was never stored reports false, so callers can tell it from a real
    // removal.
    EXPECT_FALSE(wrapper.removeValue("LanguageCode"));
    wrapper.setString("a", "one");
    wrapper.setString("b", "two");
    // Shares the store but uses another service name. Its item must neither appear among the first
    // wrapper's accounts nor go when that wrapper removes all of its own.
    KeychainWrapper otherService("other.service", std::nullopt, store.get());
    otherService.setString("c", "three");
    EXPECT_EQ(wrapper.allAccounts(), (std::set<std::string>{"one", "two"}));
    EXPECT_TRUE(wrapper.removeValue("one"));
    EXPECT_TRUE(wrapper.removeAllItems());
    EXPECT_TRUE(wrapper.allAccounts().empty());
    EXPECT_EQ(otherService.stringValue("three"), "c");
}

TEST_F(KeychainWrapperTest, AccessibilityIsStoredAndReadBack) {
    wrapper.setString("x", "plain");
    // No accessibility was passed to the write, so this is the default.
    EXPECT_EQ(wrapper.itemAccessibility("plain"), KeychainItemAccessibility::whenUnlocked);
    wrapper.setString("x", "always", KeychainItemAccessibility::always);
    auto a = wrapper.itemAccessibility("always");
    ASSERT_TRUE(a);
    // Either answer is accepted, because an item written as always may be stored under the
    // after-first-unlock constant and read back as that.
    EXPECT_TRUE(*a == KeychainItemAccessibility::afterFirstUnlock || *a == KeychainItemAccessibility::always);
    EXPECT_EQ(wrapper.itemAccessibility("missing"), std::nullopt);
    EXPECT_EQ(quorin::fromAttributeConstant("nonsense"), std::nullopt);
    // Both cases map to the same constant, so the constant alone cannot tell which of them was
    // asked for. Making one side a string has the text compared, not addresses.
    EXPECT_EQ(std::string(quorin::keychainAccessibilityTable(KeychainItemAccessibility::alwaysThisDeviceOnly)),
              quorin::keychainAccessibilityTable(KeychainItemAccessibility::afterFirstUnlockThisDeviceOnly));
}

TEST_F(KeychainWrapperTest, DeleteAllItemClassesKeepsOtherApplicationsItems) {
    wrapper.setString("de", "LanguageCode");
    auto others = foundation::Keychain::inMemory("app.someone.else");
    // Uses the same service name and key on purpose, so that only the separate store of the other
    // application can protect this item from the deletion.
    KeychainWrapper theirs("app.quorin.camera", std::nullopt, others.get());
    theirs.setString("fr", "LanguageCode");
    KeychainWrapper::deleteAllItemClasses(store.get());
    EXPECT_EQ(wrapper.stringValue("LanguageCode"), std::nullopt);
    EXPECT_EQ(theirs.stringValue("LanguageCode"), "fr");
}

TEST(KeychainFunctions, WriteTheProgramsKeysThroughTheSharedWrapper) {
    EXPECT_TRUE(quorin::KeychainFunctions::saveLanguageCode("ko"));
    EXPECT_TRUE(quorin::KeychainFunctions::saveSignatureUrlSwitch(true));
    EXPECT_TRUE(quorin::KeychainFunctions::saveFirstOpen());
    // Reads back through the same shared wrapper, which pins the exact key names, including their
    // capitals, and the integer 1 that marks the first opening.
    auto& shared = KeychainWrapper::shared();
    EXPECT_EQ(shared.stringValue("LanguageCode"), "ko");
    EXPECT_EQ(shared.boolValue("SignatureUrlSwitch"), true);
    EXPECT_EQ(shared.integerValue("isQuorinFirstOpen"), 1);
}

}  // namespace
