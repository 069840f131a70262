/*
 * Checks how an error type becomes an error with a domain, a code and a message. The message is
 * built from a text looked up in the current language table, a separator that depends on the type,
 * and the detail of an underlying error if there is one. The fixture loads the English table
 * first, because the lookups depend on it. One test puts its own table in place to show that
 * messages follow whichever table was loaded last.
 */
#include <gtest/gtest.h>

#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
#include "tests/app/core/own_resources.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::QuorinErrorType;

class ErrorCatalogue : public ::testing::Test {
protected:
    // The tool is a temporary, but the table it loads stays in force after it is gone and serves
    // localizedText and makeError.
    void SetUp() override { quorin::LocalizationTool().loadLanguageTable("en"); }
    testsupport::FreshDataFolder data_;
};

TEST_F(ErrorCatalogue, DomainsCodesAndMessageSeparators) {
    struct Case {
        int raw;
        const char* domain;
        int code;
        const char* separator;  // between the looked-up text and the detail text
    };
    // Codes don't follow the raw values: raw 8 has code 9 and raw 10 has code 8. From raw 17 on
    // every type shares code 17, so the code alone can't tell these errors apart. Separators
    // differ in their spaces too, as in " :  " for 31 and ":  " for 32.
    const Case cases[] = {
        {0, "Camera configuration", 1, " "},          {1, "File Format Error", 0, " "},
        {2, "Camera configuration", 2, " "},          {3, "Camera configuration", 3, " "},
        {4, "Camera configuration", 4, " "},          {5, "Audio configuration", 5, " "},
        {6, "Audio configuration", 6, " "},           {7, "Video Data configuration", 7, " "},
        {8, "Photo Data configuration", 9, " "},      {9, "Device configuration", 10, " "},
        {10, "Video Data configuration", 8, " "},     {11, "Filter Metal configuration", 11, " "},
        {12, "Format configuration", 12, " "},        {13, "Format configuration", 13, " "},
        {14, "Format configuration", 14, " "},        {15, "Format configuration", 15, " "},
        {16, "Format configuration", 16, " "},        {17, "Format configuration", 17, " "},
        {18, "Format configuration", 17, " "},        {19, "Format configuration", 17, " "},
        {20, "Format configuration", 17, " "},        {21, "Format configuration", 17, " "},
        {22, "Format configuration", 17, " "},        {23, "Format configuration", 17, " "},
        {24, "Multi Camera Error", 17, " "},          {25, "Audio Config Error", 17, " "},
        {26, "Audio Config Error", 17, " "},          {27, "Audio Config Error", 17, " "},
        {28, "Audio Config Error", 17, " "},          {29, "Audio Config Error", 17, " "},
        {30, "Multi Camera Error", 17, " "},          {31, "File Manager Errors", 17, " :  "},
        {32, "File Manager Errors", 17, ":  "},       {33, "File Manager Errors", 17, ":  "},
        {34, "File Manager Errors", 17, " :  "},      {35, "Video Writer Errors", 17, " :  "},
        {36, "File Manager Errors", 17, ":  "},       {37, "File Manager Errors", 17, ":  "},
        {38, "Photo Data configuration", 17, " "},    {39, "File Manager Errors", 17, ":  "},
    };
    // Ties the table to the catalogue's size, so a new error type fails here until it gets a row.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(quorin::quorinErrorTypeCount));
    const quorin::UnderlyingError underlying{"Disk full.", "Free some space."};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        auto type = quorin::quorinErrorTypeFromRaw(c.raw);
        ASSERT_TRUE(type);
        EXPECT_EQ(quorin::rawValue(*type), c.raw);
        // The text is looked up, not written out, so rewording the English table doesn't break
        // this test.
        const std::string text = quorin::localizedText(quorin::catalogueEntry(*type).key);
        EXPECT_FALSE(text.empty());

        auto plain = quorin::makeError(*type);
        EXPECT_EQ(plain.domain, c.domain);
        EXPECT_EQ(plain.code, c.code);
        EXPECT_EQ(plain.userInfo.size(), 1u);
        // The separator stays even with no detail after it, so a plain message ends in a space.
        EXPECT_EQ(plain.message(), text + c.separator);

        auto detailed = quorin::makeError(*type, underlying);
        EXPECT_EQ(detailed.code, c.code);
        EXPECT_EQ(detailed.message(), text + c.separator + "Disk full. Free some space.");
    }
}

TEST_F(ErrorCatalogue, DetailTextOfUnderlyingErrors) {
    const std::string text = quorin::localizedText("couldnotremovefile");
    // The two parts are always joined by one space, and a missing part counts as empty. With both
    // missing the detail is that single space; with only "R" it is "R " with the space at the end.
    const std::pair<quorin::UnderlyingError, const char*> cases[] = {
        {{std::nullopt, std::nullopt}, " "},
        {{"R", std::nullopt}, "R "},
        {{std::nullopt, "S"}, " S"},
        {{"R", "S"}, "R S"},
        {{"100%", "%@ %d"}, "100% %@ %d"},  // never read as a format
    };
    for (const auto& [underlying, detail] : cases) {
        EXPECT_EQ(quorin::makeError(QuorinErrorType::couldnotremovefile, underlying).message(), text + ":  " + detail);
    }
}

TEST_F(ErrorCatalogue, MessagesFollowTheCurrentTable) {
    testapp::OwnResources resources;
    resources.writeTable("LocalizationsEN", foundation::PlistDict{{"noRAWFormatFound", resources.entry("50% of %@ failed")}});
    // The table has to be written before this load, which replaces the one loaded in SetUp.
    quorin::LocalizationTool().loadLanguageTable("en");
    // The percent signs come through unchanged, and the space at the end is this type's separator.
    EXPECT_EQ(quorin::makeError(QuorinErrorType::noRAWFormatFound).message(), "50% of %@ failed ");
    // A key the table lacks leaves only the separator and the detail.
    EXPECT_EQ(quorin::makeError(QuorinErrorType::setupResultFailed).message(), " ");
    EXPECT_EQ(quorin::makeError(QuorinErrorType::videowriterisinvalidornil, quorin::UnderlyingError{"R", "S"}).message(),
              " :  R S");
}

TEST_F(ErrorCatalogue, RawValuesOutsideTheCatalogueAreNoCase) {
    // 40 is the first value past the last row, 39, and -1 the first below 0.
    for (int raw : {-1, 40, 1000}) EXPECT_FALSE(quorin::quorinErrorTypeFromRaw(raw)) << raw;
    // An error made without the catalogue has no message at all, which differs from the " " that a
    // missing key gives.
    EXPECT_FALSE(quorin::QuorinError{}.message());
}

}  // namespace
