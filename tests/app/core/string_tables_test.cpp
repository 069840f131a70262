#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/core/localization_tool.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/plist.h"
#include "tests/app/core/string_table_keys.h"

namespace {

using Table = std::map<std::string, std::string>;

// Every shipped table, as key -> text; a table or entry that is malformed
// fails the test that reads it.
std::map<std::string, Table> shippedTables() {
    std::map<std::string, Table> tables;
    for (const auto& language : quorin::interfaceLanguages) {
        SCOPED_TRACE(language.resourceName);
        auto path = foundation::Bundle::main().pathForResource(language.resourceName, "plist");
        EXPECT_TRUE(path);
        if (!path) continue;
        auto root = foundation::readPlistFile(*path);
        auto* dict = root ? root->get<foundation::PlistDict>() : nullptr;
        EXPECT_TRUE(dict);
        if (!dict) continue;
        Table& table = tables[language.code];
        for (const auto& [key, entry] : *dict) {
            auto* value = entry.find("value");
            auto* text = value ? value->get<std::string>() : nullptr;
            EXPECT_TRUE(text && !text->empty()) << key;
            if (text) table[key] = *text;
        }
    }
    return tables;
}

std::set<std::string> keysOf(const Table& table) {
    std::set<std::string> keys;
    for (const auto& [key, text] : table) keys.insert(key);
    return keys;
}

TEST(StringTables, AllElevenParseAndShareOneKeySet) {
    auto tables = shippedTables();
    ASSERT_EQ(tables.size(), 11u);
    const auto english = keysOf(tables.at("en"));
    for (const auto& [code, table] : tables) {
        auto keys = keysOf(table);
        for (const auto& key : english) EXPECT_TRUE(keys.count(key)) << code << " lacks " << key;
        for (const auto& key : keys) EXPECT_TRUE(english.count(key)) << code << " has " << key << ", English has not";
    }
}

// The keys are read from the sources as they stand: a lookup added without
// its texts fails here, in each language that lacks them.
TEST(StringTables, EveryKeyTheCodeLooksUpExists) {
    ASSERT_FALSE(testkeys::sourceFolder().empty()) << "the test environment gives QUORIN_SOURCE_DIR";
    const auto sources = testkeys::productSources(testkeys::sourceFolder());
    ASSERT_FALSE(sources.empty()) << testkeys::sourceFolder();
    // The sources' lookups were read, not only the catalogues' keys (the
    // code looks up well over a hundred keys by name).
    EXPECT_GT(testkeys::keysLookedUpIn(sources).size(), 100u);
    const auto looked = testkeys::keysLookedUp();
    const auto tables = shippedTables();
    ASSERT_EQ(tables.size(), 11u);
    for (const auto& [code, table] : tables)
        for (const auto& [key, where] : looked) EXPECT_TRUE(table.count(key)) << code << " lacks " << key << ", looked up in " << where;
}

// Each way the code names a key in a lookup, and what is not a lookup.
TEST(StringTables, TheKeyScanReadsEachWayTheCodeLooksAKeyUp) {
    struct Case {
        const char* name;
        const char* source;
        std::set<std::string> keys;
    } cases[] = {
        {"the three lookups", R"(a = localizedText("one"); b = tool.lookupLocalizedString("two");
                                 c = localizedTextIn(code, "three");)", {"one", "two", "three"}},
        {"a call over lines, either side of a choice", "x = LocalizationTool::shared().lookupLocalizedString(\n"
                                                        "    kept ? \"kept\" : \"lost\");", {"kept", "lost"}},
        {"comments and other calls name no key", "// localizedText(\"commented\")\n/* localizedText(\"block\") */\n"
                                                  "label->setText(\"plain\"); entry.text(\"field\");", {}},
        {"a file's own wrapper, and not a method of that name",
         R"(std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }
            void f() { a = text("wrapped"); b = entry.text("field"); })", {"wrapped"}},
        {"a member wrapper, called through an object, and its wrapper in turn",
         R"(void Panel::showMessage(const std::string& key) {
                const std::string text = LocalizationTool::shared().lookupLocalizedString(key);
            }
            void Panel::tell(const char* what) { showMessage(what); }
            void g() { screen.panel().showMessage("member"); panel->tell("twice"); })", {"member", "twice"}},
        {"a named constant and an entry of a constant array",
         R"(static constexpr const char* saveFailedKey = "constant";
            static constexpr const char* keys[] = {"first", "second"};
            void h(int tab) { a = localizedText(EditView::saveFailedKey); b = lookupLocalizedString(keys[tab]); })",
         {"constant", "first", "second"}},
        {"a key built from parts is no key", R"(m = lookupLocalizedString(count == 1 ? std::string(key) + "One" : std::string(key));
                                                 a = localizedText(prefix + "Title");)", {}},
        {"a wrapper of more parameters, also looking the key up with a suffix",
         R"(std::string counted(std::string_view key, std::int64_t count) {
                return text(count == 1 ? std::string(key) + "One" : std::string(key));
            }
            std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }
            void f() { a = counted("items", 3); })",
         {"items", "itemsOne"}},
        {"a named lambda", R"(auto counted = [](const char* key, std::size_t n) { return fill(localizedText(key), n); };
                             m = counted("swept", 2);)", {"swept"}},
        {"a variable set to literals, either side of a choice, then looked up",
         R"(const char* key = onlyCopy ? "only" : copy ? "copy" : "leftover";
            switch (failure) { case a: key = "refused"; break; }
            m = lookupLocalizedString(key); n = " " + localizedText(heading) + " \n";)",
         {"only", "copy", "leftover", "refused"}},
        {"an interface's method through an object, the wrapper overriding it",
         R"(void Detail::didFail(const std::string& messageKey) {
                auto tell = [messageKey] { show(LocalizationTool::shared().lookupLocalizedString(messageKey)); };
            }
            constexpr const char* failedKey = "through the interface";
            void Manager::fail(const std::string& key) { if (auto* d = delegate.get()) d->didFail(key); }
            void Manager::save() { fail(failedKey); })",
         {"through the interface"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> found;
        for (const auto& [key, where] : testkeys::keysLookedUpIn({{"source.cpp", c.source}})) {
            EXPECT_EQ(where, "source.cpp");
            found.insert(key);
        }
        EXPECT_EQ(found, c.keys);
    }
    // A free wrapper of one file is not another file's lookup; a member
    // wrapper is, where its class is named or its header included; a
    // constant is the caller's own, or its headers', where two share a name.
    const auto apart = testkeys::keysLookedUpIn({
        {"a.cpp", "std::string text(const char* key) { return localizedText(key); }"},
        {"b.cpp", "void f() { label = text(\"elsewhere\"); }"},
        {"panel/panel.cpp", "void Panel::showMessage(const std::string& key) { bar(localizedText(key)); }"},
        {"c.cpp", "#include \"panel/panel.h\"\nvoid g() { showMessage(\"by its header\"); }"},
        {"d.cpp", "void h() { showMessage(\"unreached\"); }"},
        {"e.h", "static constexpr const char* saveFailedKey = \"ours\";"},
        {"e.cpp", "#include \"e.h\"\nvoid k() { m = localizedText(saveFailedKey); }"},
        {"f.cpp", "constexpr const char* saveFailedKey = \"theirs\";"},
    });
    EXPECT_EQ(apart, (std::map<std::string, std::string>{{"by its header", "c.cpp"}, {"ours", "e.cpp"}}));
}

// The library alert's counts: each text has its count's place, and a form
// for one item beside it ("<key>One") that is not the other with 1 put in,
// save in the languages whose nouns do not change after a number.
TEST(StringTables, CountedTextsHaveAFormForOneItemInEveryLanguage) {
    auto tables = shippedTables();
    ASSERT_EQ(tables.size(), 11u);
    for (const std::string key :
         {"libraryRepairedMessage", "libraryRepairItemsAloneMessage", "libraryTakenBackMessage", "libraryUnreachableMessage",
          "capturesCutShortRawAloneMessage", "capturesCutShortRecordingsMessage"}) {
        for (const auto& [code, table] : tables) {
            SCOPED_TRACE(code + " " + key);
            auto many = table.find(key), one = table.find(key + "One");
            ASSERT_TRUE(many != table.end() && one != table.end());
            const auto at = many->second.find("%@");
            ASSERT_NE(at, std::string::npos);
            if (code == "ja" || code == "ko") continue;
            EXPECT_NE(one->second, std::string(many->second).replace(at, 2, "1"));
        }
    }
}

// A table copied from English, or written in the wrong script, shows here.
TEST(StringTables, TextsAreWrittenInTheirLanguage) {
    auto tables = shippedTables();
    const auto& english = tables.at("en");
    auto inRange = [](const std::string& text, char32_t low, char32_t high) {
        // Decode UTF-8 just far enough to find one code point in the range.
        for (std::size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
            for (int k = 1; k < length && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
            if (cp >= low && cp <= high) return true;
            i += length;
        }
        return false;
    };
    const std::map<std::string, std::pair<char32_t, char32_t>> scripts = {
        {"ar", {0x0600, 0x06FF}}, {"ja", {0x3040, 0x9FFF}}, {"ko", {0xAC00, 0xD7A3}}};
    for (const auto& [code, table] : tables) {
        if (code == "en") continue;
        std::size_t sameAsEnglish = 0, inScript = 0;
        for (const auto& [key, text] : table) {
            if (text == english.at(key)) ++sameAsEnglish;
            if (scripts.count(code) && inRange(text, scripts.at(code).first, scripts.at(code).second)) ++inScript;
        }
        // Only names such as "ISO" or "HDR" may stay as they are.
        EXPECT_LE(sameAsEnglish, table.size() / 10) << code;
        if (scripts.count(code)) {
            EXPECT_GE(inScript, table.size() * 9 / 10) << code;
        }
    }
}

}  // namespace
