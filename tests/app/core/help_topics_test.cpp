#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/core/help_topics.h"
#include "app/core/localization_tool.h"
#include "tests/app/core/own_resources.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::QuorinHelp;

// The catalogue's figures: 54 topics (raw values 0 to 53), seven with a
// title only, 41 and 42 with the same keys.
TEST(HelpTopics, CatalogueFigures) {
    EXPECT_EQ(quorin::quorinHelpCount, 54);
    std::set<int> titleOnly;
    for (int raw = 0; raw < quorin::quorinHelpCount; ++raw) {
        auto topic = quorin::quorinHelpFromRaw(raw);
        ASSERT_TRUE(topic) << raw;
        EXPECT_EQ(quorin::rawValue(*topic), raw);
        ASSERT_NE(quorin::helpTopic(*topic).titleKey, nullptr);
        if (!quorin::helpTopic(*topic).descriptionKey) titleOnly.insert(raw);
    }
    for (int raw : {-1, 54, 1000}) EXPECT_FALSE(quorin::quorinHelpFromRaw(raw)) << raw;
    EXPECT_EQ(titleOnly, (std::set<int>{17, 29, 38, 40, 47, 50, 51}));

    const auto& manual = quorin::helpTopic(QuorinHelp::videoManualMode);
    const auto& alternate = quorin::helpTopic(QuorinHelp::videoManualModeAlternate);
    EXPECT_STREQ(manual.titleKey, alternate.titleKey);
    EXPECT_STREQ(manual.descriptionKey, alternate.descriptionKey);
}

// The first and last rows and the special ones: a "...D" description key,
// a title-only topic, a plain English phrase as title key.
TEST(HelpTopics, KeysOfTheFirstLastAndSpecialRows) {
    struct Case {
        QuorinHelp topic;
        const char* title;
        const char* description;  // nullptr: none
    };
    const Case cases[] = {
        {QuorinHelp::exposure, "helpExposureTitle", "helpExposureDesc"},
        {QuorinHelp::helper, "helpHelper", "helpHelperD"},
        {QuorinHelp::photographyMode, "helpPhotographyMode", nullptr},
        {QuorinHelp::panoramaQualityRuler, "Panorama Quality Ruler", nullptr},
        {QuorinHelp::windowSize, "Window Size", nullptr},
        {QuorinHelp::presetBar, "helpPresetBar", "helpPresetBarDesc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto& topic = quorin::helpTopic(c.topic);
        EXPECT_STREQ(topic.titleKey, c.title);
        if (c.description) {
            EXPECT_STREQ(topic.descriptionKey, c.description);
        } else {
            EXPECT_EQ(topic.descriptionKey, nullptr);
        }
    }
}

// Every topic's texts come from the English table: the heading frames the
// title, the body is the description and its trailer, or the fixed body of
// a title-only topic.
TEST(HelpTopics, EveryTopicReadsItsTextsFromTheTable) {
    testsupport::FreshDataFolder data;
    quorin::LocalizationTool().loadLanguageTable("en");
    for (const auto& entry : quorin::helpTopics()) {
        SCOPED_TRACE(entry.titleKey);
        auto topic = quorin::quorinHelpFromRaw(static_cast<int>(&entry - quorin::helpTopics().data()));
        ASSERT_TRUE(topic);
        const std::string title = quorin::localizedText(entry.titleKey);
        EXPECT_FALSE(title.empty());
        EXPECT_EQ(quorin::helpHeading(*topic), " " + title + " \n");
        if (entry.descriptionKey) {
            const std::string description = quorin::localizedText(entry.descriptionKey);
            EXPECT_FALSE(description.empty());
            EXPECT_EQ(quorin::helpDescription(*topic), description);
            EXPECT_EQ(quorin::helpBody(*topic), "\n" + description + entry.ending);
        } else {
            EXPECT_EQ(quorin::helpDescription(*topic), "");
            EXPECT_EQ(quorin::helpBody(*topic), entry.ending);
        }
    }
    // Closing texts as the overlay shows them.
    const std::string exposure = quorin::helpBody(QuorinHelp::exposure);
    EXPECT_EQ(exposure.substr(exposure.size() - 3), " \n\n");
    const std::string grid = quorin::helpBody(QuorinHelp::grid);
    EXPECT_EQ(grid.substr(grid.size() - 5), "\u00A0 \n\n");
    EXPECT_EQ(quorin::helpBody(QuorinHelp::photographyMode), "\n . \n");
    EXPECT_EQ(quorin::helpBody(QuorinHelp::timeLapseInterval), "\n  \n");
}

TEST(HelpTopics, MissingKeysGiveEmptyTexts) {
    testsupport::FreshDataFolder data;
    testapp::OwnResources resources;
    resources.writeTable("LocalizationsEN", foundation::PlistDict{{"helpGrid", resources.entry("Grid")}});
    quorin::LocalizationTool().loadLanguageTable("en");
    EXPECT_EQ(quorin::helpHeading(QuorinHelp::grid), " Grid \n");
    EXPECT_EQ(quorin::helpBody(QuorinHelp::grid), "\n\u00A0 \n\n");  // description key missing
    EXPECT_EQ(quorin::helpHeading(QuorinHelp::torch), "  \n");
}

}  // namespace
