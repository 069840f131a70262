/*
 * Holds the help overlay's topics as a constant table of string keys and endings, and builds
 * headings and bodies from it. A topic's enum value is its row number, so finding a topic is a
 * plain index. Texts are looked up on each call and returned as new strings, so nothing here needs
 * refreshing when the language changes.
 */
#include "app/core/help_topics.h"

#include "app/core/localization_tool.h"

namespace quorin {

namespace {

// Trailers after a description, and the fixed bodies of topics without one.
// They differ only in blank space; the overlay's layout depends on them.
constexpr const char* A = " \n\n";
constexpr const char* B = "\n\n";
// Written as escapes, the no-break spaces can be told from the ordinary spaces of A and E.
constexpr const char* C = "\u00A0 \n\n";
constexpr const char* D = "\u00A0\u00A0 \n\n";
constexpr const char* E = "  \n\n";
// F1 and F2 are whole bodies and open with their own line feed, because helpBody adds none to
// them.
constexpr const char* F1 = "\n . \n";
constexpr const char* F2 = "\n  \n";

// Row order must match QuorinHelp: row 17 is photographyMode, row 53 presetBar. A row inserted in
// the middle would give the later topics their neighbours' texts. Plain English titles such as
// Window Mover are keys too and go through the same lookup.
constexpr std::array<QuorinHelpTopic, quorinHelpCount> topics{{
    {"helpExposureTitle", "helpExposureDesc", A},
    {"helpShutterSpeed", "helpShutterSpeedDesc", A},
    {"helpISO", "helpISODesc", A},
    {"helpWhiteBalance", "helpWhiteBalanceDesc", B},
    {"helpFocusBar", "helpFocusBarDesc", A},
    {"helpZoomBar", "helpZoomBarDesc", C},
    {"helpCameraSelectionBar", "helpCameraSelectionBarDesc", A},
    {"helpDOFAdapter", "helpDOFAdapterDesc", C},
    {"helpFlash", "helpFlashDesc", D},
    {"helpTorch", "helpTorchDesc", E},
    {"helpMainMenu", "helpMainMenuDesc", A},
    {"helpGrid", "helpGridDesc", C},
    {"helpFittoScreen", "helpFittoScreenDesc", E},
    {"helpHelper", "helpHelperD", E},
    {"helpFiltersFilms", "helpFiltersFilmsD", C},
    {"helpQualitySelector", "helpQualitySelectorD", E},
    {"helpPhotoFileFormat", "helpPhotoFileFormatD", E},
    {"helpPhotographyMode", nullptr, F1},
    {"helpShutter", "helpShutterD", E},
    {"helpShutterCountdown", "helpShutterCountdownD", E},
    {"helpPhotographyManualMode", "helpPhotographyManualModeD", A},
    {"helpPhotographyDepthMode", "helpPhotographyDepthModeD", E},
    {"helpDepthModeFilters", "helpDepthModeFiltersD", E},
    {"helpDepthModeFileFormatSelector", "helpDepthModeFileFormatSelectorD", A},
    {"helpPhotographyGhostMode", "helpPhotographyGhostModeD", E},
    {"helpGhostModeTimerSelector", "helpGhostModeTimerSelectorD", C},
    {"helpGhostModeStackSelector", "helpGhostModeStackSelectorD", E},
    {"helpGhostModeFrameSelector", "helpGhostModeFrameSelectorD", E},
    {"helpPhotographyHDRMode", "helpPhotographyHDRModeD", A},
    {"helpHDRiModeExposureSelector", nullptr, F2},
    {"helpHDRiModeISORuler", "helpHDRiModeISORulerD", A},
    {"helpHDRiModeShutterRuler", "helpHDRiModeShutterRulerD", A},
    {"helpMicrophoneMode", "helpMicrophoneModeD", A},
    {"helpMicrophoneRecordingType", "helpMicrophoneRecordingTypeD", E},
    {"helpMicrophoneRecordingMode", "helpMicrophoneRecordingModeD", A},
    {"helpPhotographyContinuousShootingMode", "helpPhotographyContinuousShootingModeD", A},
    {"helpContinuousShootingCountdownSelector", "helpContinuousShootingCountdownSelectorD", A},
    {"helpPhotographyLightningCaptureMode", "helpPhotographyLightningCaptureModeD", E},
    {"helpLightningBrightnessSelector", nullptr, F1},
    {"helpPhotographyPanoramicMode", "helpPhotographyPanoramicModeD", E},
    {"Panorama Quality Ruler", nullptr, F1},
    {"helpVideoManualMode", "helpVideoManualModeD", A},
    {"helpVideoManualMode", "helpVideoManualModeD", A},
    {"helpVideoPresetSelector", "helpVideoPresetSelectorD", E},
    {"helpVideoFrameRateSelector", "helpVideoFrameRateSelectorD", A},
    {"helpVideoSlowmotionMode", "helpVideoSlowmotionModeD", A},
    {"helpVideoTimelapseMode", "helpVideoTimelapseModeD", A},
    {"Time-lapse interval", nullptr, F2},
    {"helpVideoGhostMode", "helpVideoGhostModeD", E},
    {"helpVideoDualCameraMode", "helpVideoDualCameraModeD", E},
    {"Window Mover", nullptr, F1},
    {"Window Size", nullptr, F1},
    {"helpVideoDepthMode", "helpVideoDepthModeD", E},
    {"helpPresetBar", "helpPresetBarDesc", A},
}};

}  // namespace

const std::array<QuorinHelpTopic, quorinHelpCount>& helpTopics() { return topics; }

// at() throws std::out_of_range for a value cast from a number outside the table;
// quorinHelpFromRaw is the checked way in.
const QuorinHelpTopic& helpTopic(QuorinHelp topic) { return topics.at(static_cast<std::size_t>(topic)); }

// The enum's underlying type is int, so the cast itself would accept -1 or 54; the range test
// keeps such numbers from reaching helpTopic.
std::optional<QuorinHelp> quorinHelpFromRaw(int raw) {
    if (raw < 0 || raw >= quorinHelpCount) return std::nullopt;
    return static_cast<QuorinHelp>(raw);
}

std::string helpTitle(QuorinHelp topic) { return localizedText(helpTopic(topic).titleKey); }

std::string helpDescription(QuorinHelp topic) {
    const char* key = helpTopic(topic).descriptionKey;
    return key ? localizedText(key) : std::string();
}

// A title that comes back empty still leaves two spaces and the line feed.
std::string helpHeading(QuorinHelp topic) { return " " + helpTitle(topic) + " \n"; }

// For exposure the result is a line feed, the description, a space and two line feeds.
// photographyMode has no description and returns F1 as it stands.
std::string helpBody(QuorinHelp topic) {
    const auto& entry = helpTopic(topic);
    if (!entry.descriptionKey) return entry.ending;
    return "\n" + localizedText(entry.descriptionKey) + entry.ending;
}

}  // namespace quorin
