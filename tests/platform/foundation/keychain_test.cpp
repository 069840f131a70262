/*
 * Runs the keychain's add, find, update and remove calls against a store in memory, then checks a
 * store kept in a file. Queries from one helper serve both to add an item and to search for it.
 * The file test opens the same path under two application names, to show that items last between
 * stores and stay with their application.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/foundation/keychain.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::Keychain;
using foundation::KeychainQuery;
using foundation::KeychainStatus;

// An empty value leaves valueData unset, which makes the result a search query; an item with an
// empty value therefore cannot be added through this helper.
KeychainQuery item(const std::string& service, const std::string& account, const std::string& value = "") {
    KeychainQuery q;
    q.service = service;
    q.account = foundation::dataFromString(account);
    if (!value.empty()) q.valueData = foundation::dataFromString(value);
    return q;
}

TEST(Keychain, AddFindUpdateDelete) {
    auto store = Keychain::inMemory("app");
    EXPECT_EQ(store->add(item("s", "k", "one")), KeychainStatus::success);
    // Service and account together identify an item, whatever its value. The refused add changes
    // nothing: the search below still finds "one".
    EXPECT_EQ(store->add(item("s", "k", "two")), KeychainStatus::duplicateItem);
    EXPECT_EQ(store->add(item("other", "k", "x")), KeychainStatus::success);

    std::vector<foundation::KeychainItem> found;
    ASSERT_EQ(store->copyMatching(item("s", "k"), found), KeychainStatus::success);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value, foundation::dataFromString("one"));
    EXPECT_EQ(found[0].accessible, foundation::accessible::whenUnlocked);

    EXPECT_EQ(store->update(item("s", "k"), foundation::dataFromString("two"), std::nullopt), KeychainStatus::success);
    store->copyMatching(item("s", "k"), found);
    EXPECT_EQ(found[0].value, foundation::dataFromString("two"));

    EXPECT_EQ(store->remove(item("s", "k")), KeychainStatus::success);
    EXPECT_EQ(store->remove(item("s", "k")), KeychainStatus::itemNotFound);
    EXPECT_EQ(store->copyMatching(item("s", "k"), found), KeychainStatus::itemNotFound);
    // Updating an item that is gone reports it missing instead of creating it.
    EXPECT_EQ(store->update(item("s", "k"), {}, std::nullopt), KeychainStatus::itemNotFound);
}

TEST(Keychain, FileStoreIsPrivateAndAnswersOnlyForItsApplication) {
    testsupport::TempFolder folder;
    auto file = folder.path() / "keychain.plist";
    {
        // The inner scope ends this store before the file is inspected, so what is found later was
        // read from disk.
        auto mine = Keychain::inFile(file, "app.mine");
        ASSERT_EQ(mine->add(item("s", "LanguageCode", "de")), KeychainStatus::success);
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets the owner alone read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    auto other = Keychain::inFile(file, "app.other");
    KeychainQuery all;
    // This is the widest query, with no service or account and no limit to one match, yet it must
    // not reach the other application's item.
    all.matchLimit = foundation::KeychainMatchLimit::all;
    EXPECT_EQ(other->remove(all), KeychainStatus::itemNotFound);

    auto mine = Keychain::inFile(file, "app.mine");
    std::vector<foundation::KeychainItem> found;
    ASSERT_EQ(mine->copyMatching(item("s", "LanguageCode"), found), KeychainStatus::success);
    EXPECT_EQ(found[0].value, foundation::dataFromString("de"));
}

}  // namespace
