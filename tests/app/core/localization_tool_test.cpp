/*
 * Checks how a language code picks a string table, what is stored as the current language and what
 * a lookup gives for good, odd and absent entries. The first test reads the shipped tables, and
 * the fixture tests write small ones of their own. Loading goes through a temporary tool while
 * lookups go through the shared one, so the table in force belongs to no single instance. Each
 * load replaces that table, which makes the order of loads part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/localization_tool.h"
#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "tests/app/core/own_resources.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::LocalizationTool;

// The fallback text can equal no language code, so a language that was never stored fails the
// comparison visibly.
std::string storedLanguage() {
    return foundation::UserDefaults::standard().string(quorin::currentLanguageDefaultsKey).value_or("<none>");
}

TEST(LocalizationTool, LanguageCodesSelectTheirTable) {
    // "helpGrid" reads differently in each of the eleven shipped tables.
    struct Case {
        const char* code;
        const char* resource;
        // The short code kept in the user defaults, not the code passed in: en-GB is stored as en,
        // and the unknown xx is stored as en too.
        const char* stored;
        const char* helpGrid;
    };
    const Case cases[] = {
        {"en-GB", "LocalizationsEN", "en", "Grid"},     {"pt-BR", "LocalizationsPT", "pt", "Grelha"},
        {"ja", "LocalizationsJP", "ja", "グリッド"},    {"ko", "LocalizationsKR", "ko", "격자"},
        {"tr", "LocalizationsTR", "tr", "Izgara"},      {"ar", "LocalizationsAR", "ar", "الشبكة"},
        {"de", "LocalizationsDE", "de", "Raster"},      {"es", "LocalizationsES", "es", "Cuadrícula"},
        {"fr-CA", "LocalizationsFR", "fr", "Grille"},   {"it", "LocalizationsIT", "it", "Griglia"},
        {"pl", "LocalizationsPL", "pl", "Siatka"},
        // two codes inside one: the earlier in the loader's order wins
        {"entr", "LocalizationsTR", "tr", "Izgara"},
        // the test is case-sensitive: "AR" of a region is no Arabic
        {"es-AR", "LocalizationsES", "es", "Cuadrícula"},
        // nothing matches: English
        {"0", "LocalizationsEN", "en", "Grid"},         {"", "LocalizationsEN", "en", "Grid"},
        {"xx", "LocalizationsEN", "en", "Grid"},        {"EN", "LocalizationsEN", "en", "Grid"},
    };
    // Gives the test its own data folder.
    testsupport::FreshDataFolder data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The matching is checked by itself first, so a failure shows whether the choice of table
        // or the loading went wrong.
        EXPECT_STREQ(quorin::matchInterfaceLanguage(c.code).resourceName, c.resource);
        LocalizationTool().loadLanguageTable(c.code);
        EXPECT_EQ(storedLanguage(), c.stored);
        EXPECT_EQ(LocalizationTool::shared().lookupLocalizedString("helpGrid"), c.helpGrid);
        EXPECT_EQ(quorin::localizedText("helpGrid"), c.helpGrid);
    }
}

// For tests that need tables with known or broken content, which the shipped ones cannot offer.
class LocalizationWithOwnTables : public ::testing::Test {
protected:
    void writeTable(const std::string& resource, const foundation::PlistValue& root) { resources_.writeTable(resource, root); }
    // Wraps a value in the dictionary shape of a table entry. Tests of malformed entries leave it
    // out and write the raw value.
    static foundation::PlistDict entry(const foundation::PlistValue& value) { return testapp::OwnResources::entry(value); }

    // Declared before the resources, so the fresh folder is in place when they are built and goes
    // only after they are gone.
    testsupport::FreshDataFolder data_;
    testapp::OwnResources resources_;
};

TEST_F(LocalizationWithOwnTables, EntriesGiveTheirStringValueOrNothing) {
    writeTable("LocalizationsEN", foundation::PlistDict{
                                      {"hello", entry("Hello")},
                                      {"padded", entry("  two lines\n ")},
                                      {"percent", entry("100% %@ sure")},
                                      {"number", entry(5)},
                                      {"list", entry(foundation::PlistArray{foundation::PlistValue("x")})},
                                      {"noValue", foundation::PlistDict{{"comment", "no text"}}},
                                      {"notAnEntry", "plain string"},
                                  });
    LocalizationTool().loadLanguageTable("en");
    // Text comes back untouched, with its outer spaces, line break and percent signs. A number is
    // not turned into text, and a key that is absent gives an empty string, not the key itself.
    // The last case looks up a value as if it were a key, which also shows that keys are
    // case-sensitive.
    const std::pair<const char*, const char*> cases[] = {
        {"hello", "Hello"}, {"padded", "  two lines\n "}, {"percent", "100% %@ sure"},
        {"number", ""},     {"list", ""},                 {"noValue", ""},
        {"notAnEntry", ""}, {"missingKey", ""},           {"Hello", ""},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(LocalizationTool::shared().lookupLocalizedString(key), text) << key;
}

TEST_F(LocalizationWithOwnTables, AFailedLoadKeepsTheTableInForceButStoresTheLanguage) {
    writeTable("LocalizationsEN", foundation::PlistDict{{"hello", entry("Hello")}});
    writeTable("LocalizationsDE", foundation::PlistArray{foundation::PlistValue("not a dictionary")});
    // Cut off in the middle of a key, so the file exists but cannot be parsed.
    resources_.write("LocalizationsFR.plist", foundation::dataFromString("<plist><dict><key>x"));
    // A good table must be loaded first, since the test is about what stays in force when later
    // loads fail.
    LocalizationTool().loadLanguageTable("en");
    for (const char* code : {"de", "fr", "it"}) {  // not a dictionary, unreadable, missing
        SCOPED_TRACE(code);
        LocalizationTool().loadLanguageTable(code);
        // The language is stored even though its table did not load, so after a failure the stored
        // code and the texts shown can disagree: de is stored while the English text stays.
        EXPECT_EQ(storedLanguage(), code);
        EXPECT_EQ(quorin::localizedText("hello"), "Hello");
    }
}

TEST_F(LocalizationWithOwnTables, ALoadReplacesTheWholeTable) {
    writeTable("LocalizationsEN", foundation::PlistDict{{"onlyEnglish", entry("English")}, {"both", entry("Both")}});
    // Leaves out onlyEnglish on purpose: if a load merged into the old table, that key would still
    // give its English text.
    writeTable("LocalizationsPL", foundation::PlistDict{{"both", entry("Oba")}});
    writeTable("LocalizationsIT", foundation::PlistDict{});
    LocalizationTool().loadLanguageTable("en");
    LocalizationTool().loadLanguageTable("pl");
    EXPECT_EQ(quorin::localizedText("both"), "Oba");
    EXPECT_EQ(quorin::localizedText("onlyEnglish"), "");  // no fallback per key
    // An empty dictionary counts as a successful load, unlike the failures above, so the Polish
    // text must be gone and not kept.
    LocalizationTool().loadLanguageTable("it");
    EXPECT_EQ(quorin::localizedText("both"), "");  // an empty table is still a table
}

}  // namespace
