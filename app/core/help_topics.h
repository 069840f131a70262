// The help topics of the camera screen's help overlay: 54 subjects, each
// with a title key and, for all but seven, a description key of the string
// tables, and the text that closes the topic's message.
//
// The overlay shows a heading (helpHeading) and a body (helpBody), both
// looked up in the current language when they are asked for: a key missing
// from the table gives an empty text, never the key.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace quorin {

enum class QuorinHelp : int {
    exposure = 0,
    shutterSpeed = 1,
    iso = 2,
    whiteBalance = 3,
    focusBar = 4,
    zoomBar = 5,
    cameraSelectionBar = 6,
    dofAdapter = 7,
    flash = 8,
    torch = 9,
    mainMenu = 10,
    grid = 11,
    fitToScreen = 12,
    helper = 13,
    filtersFilms = 14,
    qualitySelector = 15,
    photoFileFormat = 16,
    photographyMode = 17,
    shutter = 18,
    shutterCountdown = 19,
    photographyManualMode = 20,
    photographyDepthMode = 21,
    depthModeFilters = 22,
    depthModeFileFormatSelector = 23,
    photographyGhostMode = 24,
    ghostModeTimerSelector = 25,
    ghostModeStackSelector = 26,
    ghostModeFrameSelector = 27,
    photographyHDRMode = 28,
    hdriModeExposureSelector = 29,
    hdriModeISORuler = 30,
    hdriModeShutterRuler = 31,
    microphoneMode = 32,
    microphoneRecordingType = 33,
    microphoneRecordingMode = 34,
    photographyContinuousShootingMode = 35,
    continuousShootingCountdownSelector = 36,
    photographyLightningCaptureMode = 37,
    lightningBrightnessSelector = 38,
    photographyPanoramicMode = 39,
    panoramaQualityRuler = 40,
    videoManualMode = 41,
    videoManualModeAlternate = 42,  // same keys as videoManualMode
    videoPresetSelector = 43,
    videoFrameRateSelector = 44,
    videoSlowmotionMode = 45,
    videoTimelapseMode = 46,
    timeLapseInterval = 47,
    videoGhostMode = 48,
    videoDualCameraMode = 49,
    windowMover = 50,
    windowSize = 51,
    videoDepthMode = 52,
    presetBar = 53,
};

inline constexpr int quorinHelpCount = 54;

struct QuorinHelpTopic {
    const char* titleKey;
    const char* descriptionKey;  // nullptr: the topic has a fixed body instead
    // With a description: the trailer after it. Without: the whole fixed body.
    const char* ending;
};

const QuorinHelpTopic& helpTopic(QuorinHelp topic);
const std::array<QuorinHelpTopic, quorinHelpCount>& helpTopics();

inline int rawValue(QuorinHelp topic) { return static_cast<int>(topic); }
// None outside 0 ... 53.
std::optional<QuorinHelp> quorinHelpFromRaw(int raw);

// The localised title and description ("" for a topic without one).
std::string helpTitle(QuorinHelp topic);
std::string helpDescription(QuorinHelp topic);
// The overlay's heading: a space, the title, a space and a line feed.
std::string helpHeading(QuorinHelp topic);
// The overlay's body: a line feed, the description and the trailer, or the
// topic's fixed body when it has no description.
std::string helpBody(QuorinHelp topic);

}  // namespace quorin
