/*
 * Checks how the global settings record travels to a JSON object stored in the user defaults under
 * "defaultSettings", and back. A test changes the record and saves it, or writes its own JSON text
 * with store(), then loads and compares fields. Save and load are called without a result to
 * check, so their outcome is read from the captured console lines. One bad member costs just that
 * member, data that is no object leaves the record as it was, and a number JSON cannot hold stops
 * the whole save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/default_settings.h"
#include "app/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using quorin::DefaultSettingsStore;
namespace MainSettings = quorin::MainSettings;

class Settings : public ::testing::Test {
protected:
    // The record is a global that outlives each test, so it goes back to the defaults here;
    // otherwise one test's changes would leak into the next.
    void SetUp() override { MainSettings::defaultSettings = quorin::makeDefaultSettings(); }

    json storedJSON() {
        auto data = foundation::UserDefaults::standard().data("defaultSettings");
        EXPECT_TRUE(data);
        return json::parse(data->begin(), data->end());
    }
    void store(const std::string& text) {
        foundation::UserDefaults::standard().setData("defaultSettings", foundation::dataFromString(text));
    }
    // A stored object of every default, less or with changed members.
    json defaultsJSON() {
        // Saves the record as it stands, so this gives the defaults only when called before a test
        // changes a field.
        quorin::saveSettings();
        return storedJSON();
    }

    // A member of the fixture, so it is built before SetUp runs and lasts until the test is over.
    testsupport::FreshDataFolder data;
};

// Compares the stored object with a written-out table in both directions: equal sizes plus every
// expected key found mean that no extra stored member can slip by.
TEST_F(Settings, DefaultsOfAll95Fields) {
    json expected = {
        {"isFocusLocked", false}, {"languageCode", "0"}, {"numberOfCamera", 0.0}, {"programList", json::array()},
        {"quorinModeTag", 0}, {"selectedNDFrameValue", 24.0}, {"selectedNDsecondValue", 5.0}, {"isInfoOn", true},
        {"isHelpOn", true}, {"isHDRVideoEnable", false}, {"isProResVideoEnable", false}, {"isProResSelected", false},
        {"selectedFilterCode", 0}, {"selectedGridId", 3}, {"isHoodFullScreen", false}, {"selectedFileFormatId", 0},
        {"selectedDepthFileFormatId", 1}, {"selectedVideoPhotoCaptureFileFormatId", 1}, {"selectedLiveFileFormatId", 1},
        {"isCameraManual", true}, {"selectedSelfTimerValue", 3.0}, {"selectedSelfTimerId", 0}, {"isLedBlinkIsOn", true},
        {"selectedMicTypeId", 0}, {"isHDRManual", 0}, {"selectedHDRMethod", 0}, {"isSaveHDRUnprocessed", false},
        {"isApplyAutoColorCorrection", false}, {"useImageAlingment", false}, {"useDebevec", true},
        {"debevecSamples", 70}, {"debevecLambda", 10.0}, {"isDebevecRandom", false}, {"useAdvancedToneMapping", true},
        {"robertsonMax_iter", 30}, {"robertsonThreshold", 0.01}, {"selectedVideoPresetId", 2}, {"isAISOn", false},
        {"isDatestampOn", false}, {"selectedVideoStabilizationId", 0}, {"isVolumeButtonShutterOn", false},
        {"isGeoTaggingOn", false}, {"isCopyRightOn", false}, {"copyrightText", ""}, {"selectedThemeId", 0},
        {"selectedVideoCodecId", 0}, {"selectedVideoCodecIdProRes", 0}, {"selectedFlashModeId", 0},
        {"selectedLowLightModeId", 0}, {"isLowLightBoostSupported", false}, {"isLowLightBoostEnabled", false},
        {"automaticallyEnablesLowLightBoostWhenAvailable", false}, {"selectedZoomRate", 10.0},
        {"isApplePRoRawSupported", true}, {"isApplePRoRawSupport48mp", false}, {"isApplePRoRawSupport48mpEnabled", false},
        {"isHapticsOn", false}, {"isSoundFXOn", false}, {"initialIntensity", 0.25}, {"initialSharpness", 0.25},
        {"isSaveFilterOriginalImageON", false}, {"isSaveNDOriginalImageON", false},
        {"isSaveFilterOriginalPanoramaOn", false}, {"isSaveFilterUncroppedPanoramaOn", true},
        {"isSaveDepthFilteredOn", true}, {"isSaveDepthMatteOn", true}, {"isSaveDepthSemanticOn", true},
        {"builtInWideAngleCamera", false}, {"builtInTelephotoCamera", false}, {"builtInUltraWideCamera", false},
        {"builtInTripleCamera", false}, {"builtInDualCamera", false}, {"builtInDualWideCamera", false},
        {"builtInTrueDepthCamera", false}, {"builtInLiDARDepthCamera", false}, {"hdrImageQuality", 1.0},
        {"hdrImageCompression", 0.75}, {"autoCalculateHDRImageQuality", true}, {"hdrQualityValue", 85},
        {"hdrCompressionValue", 85}, {"panaromaImageQuality", 1.15}, {"panaromaQualityValue", 85},
        {"isAudioPhotoCaptureSaveOriginal", true}, {"isMultiCam1CanWrite", true}, {"isMultiCam2CanWrite", true},
        {"isMultiCam3CanWrite", true}, {"isMultiMixedCanWrite", true}, {"isMultiIsFront", true}, {"thumbDivider", 3},
        {"currentAspectratioId", 3}, {"isHistorgramOn", true}, {"isFocusPeakOn", true}, {"isOverexposureOn", true},
        {"isTiltmeterOn", true}, {"overexposureColor", 0}};
    // A JSON object holds a key once, so a key repeated in the table above would leave fewer than
    // 95 members and stop the test here.
    ASSERT_EQ(expected.size(), 95u);
    json stored = defaultsJSON();
    EXPECT_EQ(stored.size(), 95u);
    for (auto& [key, value] : expected.items()) {
        ASSERT_TRUE(stored.contains(key)) << key;
        // Numbers compare by value, so 3.0 matches a stored 3. A float must be stored by its short
        // decimal, though: 0.01f widened to double is about 0.00999999978 and would not equal
        // 0.01.
        EXPECT_EQ(stored[key], value) << key;
    }
    // The coding keys name the same fields, with the two exchanged pairs.
    const auto& keys = quorin::allDefaultSettingsKeys();
    // Positions are checked for these four because the lookup by name below passes in whatever
    // order the keys come.
    EXPECT_EQ(quorin::keyName(keys[30]), "debevecLambda");
    EXPECT_EQ(quorin::keyName(keys[31]), "debevecSamples");
    EXPECT_EQ(quorin::keyName(keys[92]), "isTiltmeterOn");
    EXPECT_EQ(quorin::keyName(keys[93]), "isOverexposureOn");
    for (auto key : keys) EXPECT_TRUE(expected.contains(std::string(quorin::keyName(key))));
}

TEST_F(Settings, FirstLoadFindsNothingAndKeepsDefaults) {
    foundation::ConsoleCapture console;
    // 5 is not the default (0), so the last check can tell a record left alone from one reset to
    // its defaults.
    MainSettings::defaultSettings.quorinModeTag = 5;
    quorin::loadSettings();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"No data object found for the given key"}));
    EXPECT_EQ(MainSettings::defaultSettings.quorinModeTag, 5);
}

TEST_F(Settings, SaveThenLoadGivesBackEveryValue) {
    // A reference to the global itself, so it also sees the reset and the loaded values further
    // down.
    auto& s = MainSettings::defaultSettings;
    // Its neighbour isTiltmeterOn stays true, so a save or load that mixed up these two would
    // show.
    s.isOverexposureOn = false;
    s.isFocusPeakOn = true;
    s.languageCode = "ar";
    s.programList = quorin::ProgramList{{0.5f, 0.3f, 1.0f, 2.0f}, {-1.0f, 0.0f, 4.0f, 1.0f}};
    // As a double 0.02f is about 0.01999999955; the last check of this test wants the stored text
    // to read 0.02.
    s.robertsonThreshold = 0.02f;
    s.hdrImageQuality = 1.15;
    s.selectedVideoCodecId = 4;
    // Letters outside ASCII and quotation marks must survive the JSON escaping.
    s.copyrightText = "© Ayşe \"Q\"";
    {
        foundation::ConsoleCapture console;
        quorin::saveSettings();
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"defaultSettings saved"}));
    }
    // Taken before the reset, since s then shows the defaults; without the reset, a load that did
    // nothing would pass too.
    auto saved = quorin::snapshot(s);
    MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::loadSettings();
    auto loaded = quorin::snapshot(s);
// Expands to one comparison for each field in the settings list, so a field added there is covered
// here as well; #name puts the field in the failure message.
#define QUORIN_EXPECT_SAME(kind, name, initial, fallback) EXPECT_EQ(loaded.name, saved.name) << #name;
    QUORIN_SETTINGS_FIELDS(QUORIN_EXPECT_SAME)
#undef QUORIN_EXPECT_SAME
    EXPECT_EQ(storedJSON()["robertsonThreshold"].dump(), "0.02");
}

TEST_F(Settings, MissingOrUnreadableMembersTakeTheirFallbacks) {
    struct Case {
        const char* key;
        json stored;  // null: member removed
        const char* expectedField;
    };
    json base = defaultsJSON();
    base["quorinModeTag"] = 7;  // a stored value that must survive the others' failures
    // Each missing member of the fallback table takes the fallback, not the default.
    for (const char* key : {"isApplePRoRawSupported", "isSaveFilterOriginalImageON", "isSaveNDOriginalImageON",
                            "isSaveFilterOriginalPanoramaOn", "builtInDualCamera", "hdrImageQuality",
                            "hdrImageCompression", "selectedZoomRate", "thumbDivider", "programList"})
        base.erase(key);
    // A valid value unlike the default (true), so it must come through the load unchanged.
    base["useAdvancedToneMapping"] = false;
    base["debevecSamples"] = "seventy";  // wrong type
    base["currentAspectratioId"] = 2.5;  // not a whole number
    base["selectedNDFrameValue"] = 60;   // an integer is a fine Float
    base["isHelpOn"] = 1;                // a number is no Bool
    base["languageCode"] = nullptr;
    base["somethingNew"] = 1;            // unknown members are ignored
    store(base.dump());

    foundation::ConsoleCapture console;
    quorin::loadSettings();
    auto& s = MainSettings::defaultSettings;
    EXPECT_EQ(s.quorinModeTag, 7);
    EXPECT_FALSE(s.isApplePRoRawSupported);
    EXPECT_TRUE(s.isSaveFilterOriginalImageON);
    EXPECT_TRUE(s.isSaveNDOriginalImageON);
    EXPECT_TRUE(s.isSaveFilterOriginalPanoramaOn);
    EXPECT_TRUE(s.builtInDualCamera);
    EXPECT_EQ(s.hdrImageQuality, 1.5);
    EXPECT_EQ(s.hdrImageCompression, 0.5);
    EXPECT_EQ(s.selectedZoomRate, 10.0f);
    EXPECT_EQ(s.thumbDivider, 3);
    EXPECT_TRUE(s.programList.get().empty());
    EXPECT_FALSE(s.useAdvancedToneMapping);
    EXPECT_EQ(s.debevecSamples, 70);
    EXPECT_EQ(s.currentAspectratioId, 3);
    EXPECT_EQ(s.selectedNDFrameValue, 60.0f);
    EXPECT_TRUE(s.isHelpOn);
    EXPECT_EQ(s.languageCode, "0");
    // One line per failed member, each naming its key.
    auto lines = console.lines();
    // Ten erased members plus four unusable ones: debevecSamples, currentAspectratioId, isHelpOn
    // and languageCode. The integer for selectedNDFrameValue and the unknown member add no line.
    EXPECT_EQ(lines.size(), 14u);
    // For these keys the fallback equals the default, so the field's value alone cannot show that
    // the fallback was taken; the console line does. The quotes around the key keep it from
    // matching inside a longer name.
    for (const char* key : {"selectedZoomRate", "thumbDivider", "debevecSamples", "currentAspectratioId",
                            "isHelpOn", "languageCode"}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find('"' + std::string(key) + '"') != std::string::npos; }),
                  1)
            << key;
    }
    // The next save completes the object and drops the unknown member.
    quorin::saveSettings();
    json again = storedJSON();
    EXPECT_EQ(again.size(), 95u);
    EXPECT_FALSE(again.contains("somethingNew"));
}

TEST_F(Settings, UndecodableDataLeavesTheRecordAlone) {
    // Some of these are valid JSON but not an object. The cut-off object holds a complete
    // quorinModeTag of 4 before it breaks, yet the record must keep 9: nothing is applied from
    // data that fails as a whole.
    for (const char* text : {"[1, 2, 3]", "{\"quorinModeTag\": 4, \"languageCode\": \"d", "", "null", "\"text\""}) {
        store(text);
        MainSettings::defaultSettings.quorinModeTag = 9;
        foundation::ConsoleCapture console;
        quorin::loadSettings();
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"Unable to decode object into given type"})) << text;
        EXPECT_EQ(MainSettings::defaultSettings.quorinModeTag, 9) << text;
    }
}

TEST_F(Settings, ANumberJSONCannotHoldFailsTheSaveAndKeepsTheStoredRecord) {
    // Differs from the default 3, which marks the stored record as the one from this first save.
    MainSettings::defaultSettings.selectedGridId = 1;
    quorin::saveSettings();
    for (float bad : {NAN, INFINITY}) {
        MainSettings::defaultSettings.selectedZoomRate = bad;
        foundation::ConsoleCapture console;
        quorin::saveSettings();
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"Unable to encode object into data"}));
    }
    // A good zoom rate again, so the NaN inside the program list is the only thing left that can
    // fail the next save.
    MainSettings::defaultSettings.selectedZoomRate = 10.0f;
    MainSettings::defaultSettings.programList = quorin::ProgramList{{NAN, 0, 1, 1}};
    quorin::saveSettings();
    // All three values come from the first save; had a later one gone through, the program list
    // would no longer be empty.
    EXPECT_EQ(storedJSON()["selectedGridId"], 1);
    EXPECT_EQ(storedJSON()["selectedZoomRate"], 10.0);
    EXPECT_EQ(storedJSON()["programList"], json::array());
}

// One thread writes fields and saves, one only reads, and this one writes and loads, all on the
// same globals. A string read halfway through a change would show up as a code other than the
// three allowed.
TEST_F(Settings, FieldsAreSafeFromSeveralThreads) {
    foundation::setConsoleQuiet(true);
    std::atomic<bool> stop{false};
    std::thread sessionQueue([&] {
        for (int i = 0; i < 200; ++i) {
            MainSettings::defaultSettings.isApplePRoRawSupport48mp = i % 2 == 0;
            MainSettings::defaultSettings.languageCode = i % 2 ? "de" : "ja";
            quorin::saveSettings();
        }
    });
    std::thread videoQueue([&] {
        while (!stop) {
            bool flag = MainSettings::isWriterRecording;
            std::string code = MainSettings::defaultSettings.languageCode;
            // "0" is the default, seen until the session thread's first write.
            EXPECT_TRUE(code == "0" || code == "de" || code == "ja") << code;
            (void)flag;
        }
    });
    foundation::ConsoleCapture console;
    for (int i = 0; i < 100; ++i) {
        MainSettings::defaultSettings.quorinModeTag = i % 13;
        MainSettings::isWriterRecording = i % 2 == 0;
        quorin::loadSettings();
    }
    // The writer is joined before stop is set, so the reader keeps running for as long as there
    // are writes to collide with.
    sessionQueue.join();
    stop = true;
    videoQueue.join();
    foundation::setConsoleQuiet(false);
    std::string code = storedJSON()["languageCode"];
    // The writer's last round (i = 199) sets "de", but a load here may put back the "ja" saved in
    // round 198 just before that last save, so either may end up stored. "0" may not, because a
    // code is set before the first save.
    EXPECT_TRUE(code == "de" || code == "ja");
}

}  // namespace
