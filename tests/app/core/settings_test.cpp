/*
 * Checks how the settings record is saved to and loaded from user defaults as one JSON object, and
 * how the run-time values are reset. Each settings test starts with default values in memory and
 * changes either that global record or the stored text. It then saves or loads, and compares the
 * record, the stored JSON and the console lines. Because the record is global, tests often give a
 * field an unusual value first, so that an unwanted reset or overwrite would show. One test runs
 * saving, loading and reading on three threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using quorin::DefaultSettingsStore;
namespace MainSettings = quorin::MainSettings;

class Settings : public ::testing::Test {
protected:
    void SetUp() override { MainSettings::defaultSettings = quorin::makeDefaultSettings(); }

    json storedJSON() {
        auto data = foundation::UserDefaults::standard().data("defaultSettings");
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result.
        EXPECT_TRUE(data);
        return json::parse(data->begin(), data->end());
    }
    // Writes raw text under the settings key, past the encoder, so that a test can store broken or
    // unusual content.
    void store(const std::string& text) {
        foundation::UserDefaults::standard().setData("defaultSettings", foundation::dataFromString(text));
    }
    // A stored object of every default, less or with changed members.
    json defaultsJSON() {
        quorin::saveSettings();
        return storedJSON();
    }

    // Made anew with the fixture for each test, before SetUp runs; the first-load test depends on
    // finding no stored record.
    testsupport::FreshDataFolder data;
};

// The stored record of a first launch: 95 members, named as the coding keys,
// with the figures a new installation starts from.
TEST_F(Settings, DefaultsOfAFirstLaunch) {
    json stored = defaultsJSON();
    ASSERT_EQ(stored.size(), 95u);
    const auto& keys = quorin::allDefaultSettingsKeys();
    ASSERT_EQ(keys.size(), 95u);
    // Both counts are 95, so with distinct keys, finding every one of them also means the object
    // has no extra member.
    for (auto key : keys) EXPECT_TRUE(stored.contains(std::string(quorin::keyName(key)))) << quorin::keyName(key);
    // First and last fields of the record.
    EXPECT_EQ(stored["isFocusLocked"], false);
    EXPECT_EQ(stored["overexposureColor"], 0);
    // Photo mode, JPEG, the golden-ratio grid, 4:3, flash off, manual
    // control, help and info messages on; the device language.
    const json firstLaunch = {{"quorinModeTag", 0},      {"selectedFileFormatId", 0}, {"selectedGridId", 3},
                              {"currentAspectratioId", 3}, {"selectedFlashModeId", 0},  {"isCameraManual", true},
                              {"isHelpOn", true},          {"isInfoOn", true},          {"languageCode", "0"},
                              {"programList", json::array()}};
    for (auto& [key, value] : firstLaunch.items()) EXPECT_EQ(stored[key], value) << key;
    // The HDR qualities keep 1.0 and 0.75 until a ruler or the automatic
    // calculation sets them, though both ruler values start at 85.
    EXPECT_EQ(stored["hdrImageQuality"], 1.0);
    EXPECT_EQ(stored["hdrImageCompression"], 0.75);
    EXPECT_EQ(stored["hdrQualityValue"], 85);
    EXPECT_EQ(stored["hdrCompressionValue"], 85);
    EXPECT_EQ(stored["useAdvancedToneMapping"], true);
    // Floats are stored as the shortest decimal that reads back.
    EXPECT_EQ(stored["robertsonThreshold"].dump(), "0.01");
    // dump compares the written digits: a float of 1.15 simply widened to double would be written
    // as 1.149999976158142.
    EXPECT_EQ(stored["panaromaImageQuality"].dump(), "1.15");
    // The coding keys: field order with two pairs exchanged.
    EXPECT_EQ(quorin::keyName(keys.front()), "isFocusLocked");
    EXPECT_EQ(quorin::keyName(keys[30]), "debevecLambda");
    EXPECT_EQ(quorin::keyName(keys[31]), "debevecSamples");
    // Indexes start at 0, so 92 and 93 are the two keys just before the last one.
    EXPECT_EQ(quorin::keyName(keys[92]), "isTiltmeterOn");
    EXPECT_EQ(quorin::keyName(keys[93]), "isOverexposureOn");
    EXPECT_EQ(quorin::keyName(keys.back()), "overexposureColor");
}

TEST_F(Settings, FirstLoadFindsNothingAndKeepsDefaults) {
    foundation::ConsoleCapture console;
    // Differs from the default of 0, so a load that reset the record would be noticed.
    MainSettings::defaultSettings.quorinModeTag = 5;
    quorin::loadSettings();
    EXPECT_TRUE(console.lines().empty()) << "nothing stored yet is no alarm";
    EXPECT_EQ(MainSettings::defaultSettings.quorinModeTag, 5);
}

TEST_F(Settings, SaveThenLoadGivesBackEveryValue) {
    // A reference to the global record, so it also sees the defaults assigned and the values
    // loaded further down.
    auto& s = MainSettings::defaultSettings;
    s.isOverexposureOn = false;
    s.isFocusPeakOn = true;
    s.languageCode = "ar";
    s.programList = quorin::ProgramList{{0.5f, 0.3f, 1.0f, 2.0f}, {-1.0f, 0.0f, 4.0f, 1.0f}};
    s.robertsonThreshold = 0.02f;
    s.hdrImageQuality = 1.15;
    s.selectedVideoCodecId = 4;
    // Non-ASCII letters and quotation marks must survive the JSON escaping.
    s.copyrightText = "© Ayşe \"Q\"";
    {
        foundation::ConsoleCapture console;
        quorin::saveSettings();
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"defaultSettings saved"}));
    }
    // A copy of the values. The live record then goes back to defaults, so a match after loading
    // can only come from what was stored.
    auto saved = quorin::snapshot(s);
    MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::loadSettings();
    auto loaded = quorin::snapshot(s);
// Expands to one comparison for each entry of the field list, so a field added there is checked
// without touching this test; #name puts its name into the failure message.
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
    // Starts from a complete record, so only the members altered below can fail to decode.
    json base = defaultsJSON();
    base["quorinModeTag"] = 7;  // a stored value that must survive the others' failures
    // Each missing member of the fallback table takes the fallback, not the default.
    for (const char* key : {"isApplePRoRawSupported", "isSaveFilterOriginalImageON", "isSaveNDOriginalImageON",
                            "isSaveFilterOriginalPanoramaOn", "builtInDualCamera", "hdrImageQuality",
                            "hdrImageCompression", "selectedZoomRate", "thumbDivider", "programList"})
        base.erase(key);
    base["useAdvancedToneMapping"] = false;
    base["debevecSamples"] = "seventy";  // wrong type
    // The 3 expected below is the fallback and not a rounded 2.5: the member must also be reported
    // on the console.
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
    // Fallbacks are not the defaults: a new record has 1.0 here, but a stored object without the
    // member gives 1.5. Likewise the compression becomes 0.5 instead of 0.75.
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
    // Ten erased members plus four with an unusable value: debevecSamples, currentAspectratioId,
    // isHelpOn and languageCode. The integer 60 and the unknown member add no line.
    EXPECT_EQ(lines.size(), 14u);
    for (const char* key : {"selectedZoomRate", "thumbDivider", "debevecSamples", "currentAspectratioId",
                            "isHelpOn", "languageCode"}) {
        // The key is searched for with its quotation marks, so a longer name that contains it does
        // not count.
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
    // An array, an object cut off in the middle, nothing, null and a bare string. The cut-off one
    // starts with a readable quorinModeTag of 4, which must not reach the record either.
    for (const char* text : {"[1, 2, 3]", "{\"quorinModeTag\": 4, \"languageCode\": \"d", "", "null", "\"text\""}) {
        store(text);
        // Neither the default 0 nor the stored 4, so both a reset and a partly applied load would
        // show.
        MainSettings::defaultSettings.quorinModeTag = 9;
        foundation::ConsoleCapture console;
        quorin::loadSettings();
        auto lines = console.lines();
        // Fatal, because the next lines index into the list.
        ASSERT_EQ(lines.size(), 2u) << text;
        EXPECT_EQ(lines[0], "Unable to decode object into given type") << text;
        // rfind from position 0 can match only at the start, so this is a prefix test; the rest of
        // the line names the kept file and varies.
        EXPECT_EQ(lines[1].rfind("defaultSettings could not be decoded; the settings are reset; the defaults file is kept as ", 0), 0u)
            << lines[1];
        EXPECT_EQ(MainSettings::defaultSettings.quorinModeTag, 9) << text;
    }
}

TEST_F(Settings, ANumberJSONCannotHoldFailsTheSaveAndKeepsTheStoredRecord) {
    MainSettings::defaultSettings.selectedGridId = 1;
    // A good save first, so there is a stored record that the failing ones could damage.
    quorin::saveSettings();
    for (float bad : {NAN, INFINITY}) {
        // JSON has no notation for NaN or infinity, so one such field makes the whole save fail.
        MainSettings::defaultSettings.selectedZoomRate = bad;
        foundation::ConsoleCapture console;
        quorin::saveSettings();
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"Unable to encode object into data"}));
    }
    // Finite again, so the NaN inside the program list is the only thing that can stop the next
    // save.
    MainSettings::defaultSettings.selectedZoomRate = 10.0f;
    MainSettings::defaultSettings.programList = quorin::ProgramList{{NAN, 0, 1, 1}};
    quorin::saveSettings();
    EXPECT_EQ(storedJSON()["selectedGridId"], 1);
    EXPECT_EQ(storedJSON()["selectedZoomRate"], 10.0);
    // Still the empty list of the first save: nothing of the failed record was written.
    EXPECT_EQ(storedJSON()["programList"], json::array());
}

TEST_F(Settings, FieldsAreSafeFromSeveralThreads) {
    // Quiet for the hundreds of saves and loads below, and switched back once the threads are
    // done.
    foundation::setConsoleQuiet(true);
    std::atomic<bool> stop{false};
    std::thread sessionQueue([&] {
        // Changes two fields and saves in each round while the other thread reads and the main
        // thread loads, so the record and its stored form are in use from three sides.
        for (int i = 0; i < 200; ++i) {
            MainSettings::defaultSettings.isApplePRoRawSupport48mp = i % 2 == 0;
            MainSettings::defaultSettings.languageCode = i % 2 ? "de" : "ja";
            quorin::saveSettings();
        }
    });
    std::thread videoQueue([&] {
        while (!stop) {
            bool flag = MainSettings::runTimeValues.isWriterRecording;
            std::string code = MainSettings::defaultSettings.languageCode;
            // "0" is the default before the first write. Anything else than these three would mean
            // that a string was read while half written.
            EXPECT_TRUE(code == "0" || code == "de" || code == "ja") << code;
            (void)flag;
        }
    });
    foundation::ConsoleCapture console;
    for (int i = 0; i < 100; ++i) {
        MainSettings::defaultSettings.quorinModeTag = i % 13;
        MainSettings::runTimeValues.isWriterRecording = i % 2 == 0;
        quorin::loadSettings();
    }
    // The writer is joined before the reader is told to stop, so reading goes on through every
    // write.
    sessionQueue.join();
    stop = true;
    videoQueue.join();
    foundation::setConsoleQuiet(false);
    std::string code = storedJSON()["languageCode"];
    // Either code may be last: a load can put an earlier saved code back between the writer's
    // assignment and its save. "0" cannot appear, because the writer sets a code before its first
    // save.
    EXPECT_TRUE(code == "de" || code == "ja");
}

// A reset gives every run-time value its value of a fresh launch (the test
// main resets before every test).
TEST(RunTimeValues, ResetGivesTheValuesOfALaunch) {
    auto& values = MainSettings::runTimeValues;
    // Moves the values away from their launch state first; otherwise a reset that did nothing
    // would pass.
    values.currentCameraCode = 9;
    values.isFocusPeakingActive = true;
    values.sessionPreset = std::string("hd1920x1080");
    values.hdrExposure3 = 1.5f;
    values.deviceOrientationMode = 0;
    values.librarySelection = std::vector<std::int64_t>{4, 7};
    values.lastCaptureMetadata = foundation::PlistDict{};
    values.hdrISO2 = 800.0f;
    values.reset();
    EXPECT_EQ(values.currentCameraCode, 0);
    EXPECT_FALSE(values.isFocusPeakingActive);
    EXPECT_EQ(values.sessionPreset, "photo");
    // This and the next value were not changed above, so they simply fix the launch figures, as do
    // the last two checks.
    EXPECT_EQ(values.hdrExposure1, 0.0f);
    EXPECT_EQ(values.hdrExposure2, 1.0f);
    EXPECT_EQ(values.hdrExposure3, -2.0f);
    // A reset is not a clearing to zero: the orientation goes from 0 back to 2, hdrExposure3 from
    // 1.5 to -2 and hdrISO2 from 800 to 332.
    EXPECT_EQ(values.deviceOrientationMode, 2);
    EXPECT_TRUE(values.librarySelection.get().empty());
    EXPECT_FALSE(values.lastCaptureMetadata.get().has_value());
    EXPECT_EQ(values.hdrISO2, 332.0f);
    EXPECT_EQ(values.timeLapseInterval, 5);
    EXPECT_EQ(values.selectedFrameRate, 30.0);
}

}  // namespace
