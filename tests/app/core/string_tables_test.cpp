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

TEST(StringTables, EveryKeyTheCodeLooksUpExists) {
    auto english = keysOf(shippedTables().at("en"));
    for (const auto& key : testkeys::keysLookedUp()) EXPECT_TRUE(english.count(key)) << key;
}

// The library alert's counts: each text has its count's place, and a form
// for one item beside it ("<key>One") that is not the other with 1 put in,
// save in the languages whose nouns do not change after a number.
TEST(StringTables, CountedTextsHaveAFormForOneItemInEveryLanguage) {
    auto tables = shippedTables();
    ASSERT_EQ(tables.size(), 11u);
    for (const std::string key :
         {"libraryRepairedMessage", "libraryRepairItemsAloneMessage", "libraryTakenBackMessage", "libraryUnreachableMessage"}) {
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
