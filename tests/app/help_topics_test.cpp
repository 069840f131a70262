/*
 * Checks the help topics from raw number to topic, from topic to its text keys, and from keys to
 * the finished heading and body. The first test walks a table of every topic with English loaded;
 * the second swaps in a table with a single entry to see what missing keys give. Texts come from
 * the language table loaded last, so each test loads it before asking for any. Spaces, no-break
 * spaces and line breaks are part of the expected values and are compared exactly.
 */
#include <gtest/gtest.h>

#include "app/help_topics.h"
#include "app/localization_tool.h"
#include "tests/app/own_resources.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::QuorinHelp;

// Closing texts of the overlay: trailers after a description, fixed bodies
// of the topics without one.
const std::string A = " \n\n", B = "\n\n", C = "\u00A0 \n\n", D = "\u00A0\u00A0 \n\n", E = "  \n\n";
// These two are whole bodies, so they bring their own leading line break; the five above follow a
// description that already has one in front.
const std::string F1 = "\n . \n", F2 = "\n  \n";

TEST(HelpTopics, AllFiftyFourTopics) {
    // The ending is a reference to one of the constants above, which live as long as the program,
    // so a row copies no text.
    struct Case {
        int raw;
        const char* title;
        const char* description;  // nullptr: none
        const std::string& ending;
    };
    // Rows 41 and 42 carry the same keys: two raw numbers may share one text, so a title does not
    // lead back to a single topic. Rows 40, 47, 50 and 51 use plain words as their title key, and
    // these too must give a text.
    const Case cases[] = {
        {0, "helpExposureTitle", "helpExposureDesc", A},
        {1, "helpShutterSpeed", "helpShutterSpeedDesc", A},
        {2, "helpISO", "helpISODesc", A},
        {3, "helpWhiteBalance", "helpWhiteBalanceDesc", B},
        {4, "helpFocusBar", "helpFocusBarDesc", A},
        {5, "helpZoomBar", "helpZoomBarDesc", C},
        {6, "helpCameraSelectionBar", "helpCameraSelectionBarDesc", A},
        {7, "helpDOFAdapter", "helpDOFAdapterDesc", C},
        {8, "helpFlash", "helpFlashDesc", D},
        {9, "helpTorch", "helpTorchDesc", E},
        {10, "helpMainMenu", "helpMainMenuDesc", A},
        {11, "helpGrid", "helpGridDesc", C},
        {12, "helpFittoScreen", "helpFittoScreenDesc", E},
        {13, "helpHelper", "helpHelperD", E},
        {14, "helpFiltersFilms", "helpFiltersFilmsD", C},
        {15, "helpQualitySelector", "helpQualitySelectorD", E},
        {16, "helpPhotoFileFormat", "helpPhotoFileFormatD", E},
        {17, "helpPhotographyMode", nullptr, F1},
        {18, "helpShutter", "helpShutterD", E},
        {19, "helpShutterCountdown", "helpShutterCountdownD", E},
        {20, "helpPhotographyManualMode", "helpPhotographyManualModeD", A},
        {21, "helpPhotographyDepthMode", "helpPhotographyDepthModeD", E},
        {22, "helpDepthModeFilters", "helpDepthModeFiltersD", E},
        {23, "helpDepthModeFileFormatSelector", "helpDepthModeFileFormatSelectorD", A},
        {24, "helpPhotographyGhostMode", "helpPhotographyGhostModeD", E},
        {25, "helpGhostModeTimerSelector", "helpGhostModeTimerSelectorD", C},
        {26, "helpGhostModeStackSelector", "helpGhostModeStackSelectorD", E},
        {27, "helpGhostModeFrameSelector", "helpGhostModeFrameSelectorD", E},
        {28, "helpPhotographyHDRMode", "helpPhotographyHDRModeD", A},
        {29, "helpHDRiModeExposureSelector", nullptr, F2},
        {30, "helpHDRiModeISORuler", "helpHDRiModeISORulerD", A},
        {31, "helpHDRiModeShutterRuler", "helpHDRiModeShutterRulerD", A},
        {32, "helpMicrophoneMode", "helpMicrophoneModeD", A},
        {33, "helpMicrophoneRecordingType", "helpMicrophoneRecordingTypeD", E},
        {34, "helpMicrophoneRecordingMode", "helpMicrophoneRecordingModeD", A},
        {35, "helpPhotographyContinuousShootingMode", "helpPhotographyContinuousShootingModeD", A},
        {36, "helpContinuousShootingCountdownSelector", "helpContinuousShootingCountdownSelectorD", A},
        {37, "helpPhotographyLightningCaptureMode", "helpPhotographyLightningCaptureModeD", E},
        {38, "helpLightningBrightnessSelector", nullptr, F1},
        {39, "helpPhotographyPanoramicMode", "helpPhotographyPanoramicModeD", E},
        {40, "Panorama Quality Ruler", nullptr, F1},
        {41, "helpVideoManualMode", "helpVideoManualModeD", A},
        {42, "helpVideoManualMode", "helpVideoManualModeD", A},
        {43, "helpVideoPresetSelector", "helpVideoPresetSelectorD", E},
        {44, "helpVideoFrameRateSelector", "helpVideoFrameRateSelectorD", A},
        {45, "helpVideoSlowmotionMode", "helpVideoSlowmotionModeD", A},
        {46, "helpVideoTimelapseMode", "helpVideoTimelapseModeD", A},
        {47, "Time-lapse interval", nullptr, F2},
        {48, "helpVideoGhostMode", "helpVideoGhostModeD", E},
        {49, "helpVideoDualCameraMode", "helpVideoDualCameraModeD", E},
        {50, "Window Mover", nullptr, F1},
        {51, "Window Size", nullptr, F1},
        {52, "helpVideoDepthMode", "helpVideoDepthModeD", E},
        {53, "helpPresetBar", "helpPresetBarDesc", A},
    };
    // Ties the table to the number of topics, so a topic added without a row here stops the test
    // before the loop.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(quorin::quorinHelpCount));
    testsupport::FreshDataFolder data;
    quorin::LocalizationTool().loadLanguageTable("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        auto topic = quorin::quorinHelpFromRaw(c.raw);
        // Stops the test if the number gives no topic, since the lines below dereference it.
        ASSERT_TRUE(topic);
        EXPECT_EQ(quorin::rawValue(*topic), c.raw);
        // Compares the characters; == on two const char pointers would compare addresses.
        EXPECT_STREQ(quorin::helpTopic(*topic).titleKey, c.title);
        const std::string title = quorin::localizedText(c.title);
        EXPECT_FALSE(title.empty());
        // The heading is the title between two spaces and a line break, so "Grid" gives " Grid
        // \n".
        EXPECT_EQ(quorin::helpHeading(*topic), " " + title + " \n");
        if (c.description) {
            ASSERT_TRUE(quorin::helpTopic(*topic).descriptionKey);
            EXPECT_STREQ(quorin::helpTopic(*topic).descriptionKey, c.description);
            EXPECT_FALSE(quorin::localizedText(c.description).empty());
            // The body is a line break, the description and the topic's own ending. Row 11, for
            // one, closes with a no-break space, a space and two line breaks.
            EXPECT_EQ(quorin::helpBody(*topic), "\n" + quorin::localizedText(c.description) + c.ending);
        } else {
            // A null key, not an empty one, marks a topic without a description. Its description
            // is then empty and its body is the ending alone: row 17 gives "\n . \n".
            EXPECT_EQ(quorin::helpTopic(*topic).descriptionKey, nullptr);
            EXPECT_EQ(quorin::helpDescription(*topic), "");
            EXPECT_EQ(quorin::helpBody(*topic), c.ending);
        }
    }
    // The numbers just outside the range of 0 to 53 give no topic.
    for (int raw : {-1, 54}) EXPECT_FALSE(quorin::quorinHelpFromRaw(raw)) << raw;
}

TEST(HelpTopics, MissingKeysGiveEmptyTexts) {
    testsupport::FreshDataFolder data;
    testapp::OwnResources resources;
    // Written before the language is loaded below, so that the load picks up this table; it holds
    // the title of one topic and no descriptions.
    resources.writeTable("LocalizationsEN", foundation::PlistDict{{"helpGrid", resources.entry("Grid")}});
    quorin::LocalizationTool().loadLanguageTable("en");
    EXPECT_EQ(quorin::helpHeading(QuorinHelp::grid), " Grid \n");
    EXPECT_EQ(quorin::helpBody(QuorinHelp::grid), "\n\u00A0 \n\n");  // description key missing
    // The title is missing, so the heading's two spaces meet with nothing between them; the key
    // itself is not shown in its place.
    EXPECT_EQ(quorin::helpHeading(QuorinHelp::torch), "  \n");
}

}  // namespace
