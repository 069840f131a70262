/*
 * Runs AudioHaptic against simulated haptic hardware that records each engine and player call as
 * text, and compares those records and the captured console lines with exact lists. The settings
 * are global, so the fixture sets them before each test and restores the defaults after it. An
 * AudioHaptic reads hardware support and the sound setting while it is being made, so tests change
 * these before they create one. Failures are injected into the hardware or come from replaced
 * pattern files. The last test reads the shipped pattern files without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/audio_haptic.h"
#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/haptics/simulated_haptics.h"
#include "tests/app/core/own_resources.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::AudioHaptic;
namespace MainSettings = quorin::MainSettings;

// The order matters: it is the order in which the players are expected to be made, and players()
// lists its members in the same order so that names can be compared position by position.
const std::vector<std::string> patternFiles = {"Spawn", "error1", "mec1", "notification1", "notification2",
                                               "notification3", "notification4", "notification5", "filmRoll1", "filmRoll2"};

// Gives raw pointers that the AudioHaptic still owns, with null for a player that was not made.
// They go stale once createPatternPlayers replaces a player.
std::vector<haptics::PatternPlayer*> players(AudioHaptic& a) {
    return {a.spawnPlayer.get(),   a.error1.get(),        a.mec1.get(),          a.notification1.get(),
            a.notification2.get(), a.notification3.get(), a.notification4.get(), a.notification5.get(),
            a.filmRoll1.get(),     a.filmRoll2.get()};
}

std::vector<std::string> playerPatterns(AudioHaptic& a) {
    std::vector<std::string> names;
    for (auto* p : players(a)) names.push_back(p ? p->pattern().name : "<none>");
    return names;
}

// The simulated hardware and the console capture are members, so they exist before a test body
// makes its AudioHaptic and outlive it.
class AudioHapticTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
        settings().isHapticsOn = true;
        settings().isSoundFXOn = true;
        hardware.setSupportsHaptics(true);
    }
    void TearDown() override { MainSettings::defaultSettings = quorin::makeDefaultSettings(); }
    static quorin::DefaultSettingsStore& settings() { return MainSettings::defaultSettings; }

    testsupport::FreshDataFolder data;
    haptics::SimulatedHaptics hardware;
    foundation::ConsoleCapture console;
};

TEST_F(AudioHapticTest, CreationMakesEngineContinuousPlayerAndTenPlayersInOrder) {
    AudioHaptic audio;
    std::vector<std::string> expected = {"engine.create", "engine.start", "engine.makeAdvancedPlayer continuous"};
    // With the three engine lines this makes 13 expected calls. The engine is started before any
    // player is made.
    for (const auto& file : patternFiles) expected.push_back("engine.makePlayer " + file);
    EXPECT_EQ(hardware.calls(), expected);
    EXPECT_FALSE(audio.engineNeedsStart);
    EXPECT_EQ(playerPatterns(audio), patternFiles);
    EXPECT_TRUE(console.lines().empty());

    // Drops the calls made during creation, so the next comparison sees only playing and stopping.
    // No second engine.start appears, because the engine is already running.
    hardware.clearCalls();
    audio.playPattern(audio.error1.get());
    audio.startContinuousPlayer();
    audio.stopContinuousPlayer();
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"player.start error1 at 0", "advancedPlayer.start continuous at 0",
                                                          "advancedPlayer.stop continuous at 0"}));
}

TEST_F(AudioHapticTest, WithoutHardwareNothingIsMadePlayedOrPrinted) {
    hardware.setSupportsHaptics(false);
    AudioHaptic audio;
    audio.playPattern(audio.error1.get());
    audio.startContinuousPlayer();
    audio.stopContinuousPlayer();
    audio.setContinuousParameters(0.5f, 0.5f);
    // The create methods are also called directly, since they check for hardware themselves and
    // must cope with an engine that was never made.
    audio.createPatternPlayers();
    audio.createContinuousPlayer();
    EXPECT_FALSE(audio.engine);
    EXPECT_FALSE(audio.continuousPlayer);
    for (auto* p : players(audio)) EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(hardware.calls().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(AudioHapticTest, WithHapticsOffOnlyParametersAreStillSent) {
    settings().isHapticsOn = false;
    AudioHaptic audio;
    // The players are made even while haptics are off; otherwise the two sendParameters calls
    // below would have no target. The haptics setting holds back start and stop, but not
    // parameters, which go to the continuous player first and then to the spawn player.
    hardware.clearCalls();
    audio.playPattern(audio.notification3.get());
    audio.startContinuousPlayer();
    audio.stopContinuousPlayer();
    audio.setContinuousParameters(0.75f, 0.25f);
    EXPECT_EQ(hardware.calls(),
              (std::vector<std::string>{
                  "advancedPlayer.sendParameters continuous HapticIntensityControl=0.75 HapticSharpnessControl=0.25 at 0",
                  "player.sendParameters Spawn HapticIntensityControl=0.75 HapticSharpnessControl=0.25 at 0"}));
}

TEST_F(AudioHapticTest, WithSoundOffEveryPlayerPlaysTheSilentPattern) {
    settings().isSoundFXOn = false;
    AudioHaptic audio;
    EXPECT_EQ(playerPatterns(audio), std::vector<std::string>(10, "SpawnNoSound"));
    for (auto* p : players(audio)) EXPECT_FALSE(p->pattern().hasAudio());
    // Ten players of one pattern, not one player shared.
    EXPECT_NE(audio.error1.get(), audio.mec1.get());

    // createPatternPlayers reads the sound setting afresh, so calling it after a change swaps all
    // ten silent players for the ones with sound.
    settings().isSoundFXOn = true;
    audio.createPatternPlayers();
    EXPECT_EQ(playerPatterns(audio), patternFiles);
}

TEST_F(AudioHapticTest, TheContinuousTickPlaysInStillPhotoModesOnly) {
    AudioHaptic audio;
    // The range goes past both ends of the modes 0 to 4 that start the tick. Stop does not look at
    // the mode: mode 2 records a start and a stop, mode 5 only the stop.
    for (std::int64_t mode = -1; mode <= 12; ++mode) {
        SCOPED_TRACE(mode);
        settings().quorinModeTag = mode;
        hardware.clearCalls();
        audio.startContinuousPlayer();
        audio.stopContinuousPlayer();
        std::vector<std::string> expected;
        if (mode >= 0 && mode <= 4) expected.push_back("advancedPlayer.start continuous at 0");
        expected.push_back("advancedPlayer.stop continuous at 0");
        EXPECT_EQ(hardware.calls(), expected);
    }
}

TEST_F(AudioHapticTest, AMissingOrBrokenPatternFileLeavesItsPlayerAsItWas) {
    AudioHaptic audio;
    auto* previousFilmRoll = audio.filmRoll1.get();
    ASSERT_NE(previousFilmRoll, nullptr);

    // Made after the first AudioHaptic, which therefore holds all ten players from the shipped
    // files. Only later loads see the replaced resources.
    testapp::OwnResources resources;
    // Copies seven of the ten files. Of the other three, filmRoll1 stays absent, while mec1 and
    // notification4 are written below with unusable content.
    for (const auto& file : patternFiles)
        if (file != "filmRoll1" && file != "mec1" && file != "notification4") resources.copyShipped(file + ".ahap");
    resources.write("mec1.ahap", foundation::dataFromString("{ \"Pattern\": [ oops"));
    resources.write("notification4.ahap", foundation::dataFromString("[\"a list, not a dictionary\"]"));
    auto* previousMec = audio.mec1.get();
    auto* previousNotification4 = audio.notification4.get();
    // Cleared here so that the count of 7 below covers only the players made again by the next
    // call.
    hardware.clearCalls();
    audio.createPatternPlayers();

    EXPECT_EQ(audio.filmRoll1.get(), previousFilmRoll);  // missing: kept, silently
    EXPECT_EQ(audio.mec1.get(), previousMec);            // bad JSON: kept, printed
    EXPECT_EQ(audio.notification4.get(), previousNotification4);  // not a dictionary: kept, silently
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Error creating haptic pattern: the data is not JSON (code 1)"}));
    EXPECT_EQ(hardware.calls().size(), 7u);  // the other seven were made again

    // A fresh object on this bundle has no filmRoll1 at all, and playing it does nothing.
    AudioHaptic fresh;
    // A new object has no earlier player to keep, so the same missing file that left the old
    // player in place above leaves null here.
    EXPECT_EQ(fresh.filmRoll1, nullptr);
    EXPECT_NE(fresh.filmRoll2, nullptr);
    hardware.clearCalls();
    fresh.playPattern(fresh.filmRoll1.get());
    EXPECT_TRUE(hardware.calls().empty());
}

TEST_F(AudioHapticTest, StopReasonsArePrintedAndTheNextPlayStartsTheEngineAgain) {
    // Each stop code is paired with the second console line it gives. Code 42 stands for codes
    // without a text of their own.
    const std::pair<int, const char*> reasons[] = {
        {1, "Audio session interrupt."}, {2, "Application suspended."}, {3, "Idle timeout."},
        {4, "Finished."},                {5, "Engine destroyed."},      {6, "Controller disconnected."},
        {-1, "System error."},           {42, "Unknown error"},
    };
    AudioHaptic audio;
    for (const auto& [reason, text] : reasons) {
        SCOPED_TRACE(reason);
        console.clear();
        hardware.clearCalls();
        hardware.stopEngines(reason);
        EXPECT_EQ(console.lines(),
                  (std::vector<std::string>{"Stop Handler: The engine stopped for reason: " + std::to_string(reason), text}));
        // The stop handler only sets this flag. The next playPattern starts the engine, clears the
        // flag and then plays, so each pass leaves a running engine for the next reason to stop.
        EXPECT_TRUE(audio.engineNeedsStart);
        audio.playPattern(audio.notification2.get());
        EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"engine.start", "player.start notification2 at 0"}));
        EXPECT_FALSE(audio.engineNeedsStart);
    }

    console.clear();
    hardware.resetEngines();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"The engine reset --> Restarting now!"}));
    // A reset sets the same flag as a stop, and the restart again falls to playPattern.
    EXPECT_TRUE(audio.engineNeedsStart);
    // The continuous tick does not restart the engine; the next pattern does.
    audio.startContinuousPlayer();
    EXPECT_EQ(console.lines().back(), "Error starting the continuous haptic player: the engine is not running (code 5)");
    audio.playPattern(audio.mec1.get());
    audio.startContinuousPlayer();
    EXPECT_EQ(hardware.calls().back(), "advancedPlayer.start continuous at 0");
    // The two lines are the reset message and the failed tick. The restart and the second tick
    // succeed and print nothing.
    EXPECT_EQ(console.lines().size(), 2u);
}

TEST_F(AudioHapticTest, PlatformFailuresArePrintedAndIgnored) {
    using Op = haptics::HapticOperation;
    {
        // An injected failure is used up by the first operation that matches it, so the next
        // AudioHaptic below gets its engine. Without an engine no players are made, and the
        // creation error stays the only line.
        hardware.inject({.operation = Op::createEngine});
        AudioHaptic noEngine;
        EXPECT_FALSE(noEngine.engine);
        EXPECT_EQ(noEngine.spawnPlayer, nullptr);
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"Engine Creation Error: injected failure (code 7)"}));
    }
    console.clear();
    // Two failures in one creation: the failed start does not keep the players from being made,
    // and the failed mec1 does not stop those after it, such as filmRoll2.
    hardware.inject({.operation = Op::startEngine});
    hardware.inject({.operation = Op::makePlayer, .pattern = "mec1"});
    AudioHaptic audio;
    EXPECT_TRUE(audio.engineNeedsStart);
    EXPECT_EQ(audio.mec1, nullptr);
    EXPECT_NE(audio.filmRoll2, nullptr);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"The engine failed to start with error: injected failure (code 7)",
                                                         "mec1 error : injected failure (code 7)"}));

    console.clear();
    // The engine still needs its start from the failed creation above, so the first play meets
    // this failure and the second one, with the failure used up, succeeds.
    hardware.inject({.operation = Op::startEngine});
    audio.playPattern(audio.error1.get());  // the start before the play fails
    audio.playPattern(audio.error1.get());  // and is tried again
    EXPECT_FALSE(audio.engineNeedsStart);
    hardware.inject({.operation = Op::sendParameters, .pattern = "continuous"});
    hardware.clearCalls();
    audio.setContinuousParameters(0.5f, 0.5f);
    // The failed send to the continuous player is recorded too, so the count is 2: that attempt
    // and the one to the spawn player.
    EXPECT_EQ(hardware.calls().size(), 2u);  // the spawn player still got them
    auto* previous = audio.continuousPlayer.get();
    hardware.inject({.operation = Op::makeAdvancedPlayer});
    audio.createContinuousPlayer();
    EXPECT_EQ(audio.continuousPlayer.get(), previous);
    // One line for each of the three failures injected since the console was cleared, in the order
    // they were met.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Error starting haptic player: injected failure (code 7)",
                                                         "Dynamic Parameter Error: injected failure (code 7)",
                                                         "makeAdvancedPlayer Error: injected failure (code 7)"}));
}

TEST_F(AudioHapticTest, AContinuousPatternOutOfRangeIsNotMade) {
    AudioHaptic audio;
    auto* previous = audio.continuousPlayer.get();
    // Intensity runs from 0 to 1, so 2 is refused while the pattern is being built, before the
    // engine is asked for a player. The old player is replaced only on success.
    settings().initialIntensity = 2.0f;
    audio.createContinuousPlayer();
    EXPECT_EQ(audio.continuousPlayer.get(), previous);
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"Pattern Player Creation Error: event 0: HapticIntensity out of range: 2 (code 3)"}));
}

// The eleven are the ten in patternFiles, which must carry sound, and SpawnNoSound, which must
// not. Loading is static, so neither the fixture nor haptic hardware is needed.
TEST(HapticPatternFiles, AllElevenAreValidAndFitTheirNames) {
    testsupport::FreshDataFolder data;
    foundation::ConsoleCapture console;
    for (const auto& file : patternFiles) {
        SCOPED_TRACE(file);
        auto pattern = AudioHaptic::loadHapticPattern(file);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->name, file);
        EXPECT_TRUE(pattern->hasAudio());  // the files used while sound effects are on carry sound
        EXPECT_GT(pattern->duration(), 0.0);
        EXPECT_LT(pattern->duration(), 1.0);  // feedback, not a ringtone
    }
    auto spawn = AudioHaptic::loadHapticPattern("Spawn");
    auto silent = AudioHaptic::loadHapticPattern("SpawnNoSound");
    ASSERT_TRUE(spawn && silent);
    EXPECT_FALSE(silent->hasAudio());
    // The silent twin feels the same: the same haptic events.
    std::vector<haptics::HapticEvent> spawnHaptics;
    // Keeps only the events that are felt, leaving out the audio events, as the silent file has
    // none to compare them with.
    for (const auto& e : spawn->events())
        if (e.type == haptics::EventType::hapticTransient || e.type == haptics::EventType::hapticContinuous) spawnHaptics.push_back(e);
    // Stops the test on a difference in length, since the loop below uses one index for both
    // lists.
    ASSERT_EQ(silent->events().size(), spawnHaptics.size());
    for (std::size_t i = 0; i < spawnHaptics.size(); ++i) {
        EXPECT_EQ(silent->events()[i].type, spawnHaptics[i].type);
        EXPECT_DOUBLE_EQ(silent->events()[i].time, spawnHaptics[i].time);
    }
    // Film advancing grows stronger, rewinding grows weaker.
    auto clicks = [](const std::string& file) {
        std::vector<float> intensities;
        auto pattern = AudioHaptic::loadHapticPattern(file);
        // Takes the first parameter of each transient as its intensity, so the pattern files must
        // list intensity first.
        for (const auto& e : pattern->events())
            if (e.type == haptics::EventType::hapticTransient) intensities.push_back(e.parameters.at(0).value);
        return intensities;
    };
    auto forward = clicks("filmRoll1"), backward = clicks("filmRoll2");
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
    // Sorted when read from the back means never rising from the front: 0.9, 0.6, 0.6 would pass,
    // as equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(backward.rbegin(), backward.rend()));
    EXPECT_FALSE(AudioHaptic::loadHapticPattern("noSuchPattern"));
    EXPECT_TRUE(console.lines().empty());
}

}  // namespace
