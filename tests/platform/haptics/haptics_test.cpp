/*
 * Feeds JSON text to the haptic pattern parser and plays the resulting patterns on an engine whose
 * hardware is simulated. HapticPattern::fromAHAP gives a pattern or an error with a code; an
 * engine turns a pattern into a player, and the player works only while that engine runs. A
 * SimulatedHaptics object overrides the device's capability for as long as it lives, records the
 * calls made and injects failures, so it is created before the engine it should affect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/device_profile.h"
#include "platform/haptics/haptic_engine.h"
#include "platform/haptics/haptic_pattern.h"
#include "platform/haptics/simulated_haptics.h"

namespace {

using haptics::HapticErrorCode;
using haptics::HapticPattern;

// The items are pasted between the array brackets unchanged, so a caller passing several entries
// writes the commas itself.
std::string ahap(const std::string& items) { return R"({"Version": 1.0, "Pattern": [)" + items + "]}"; }

// A transient event has no duration. Its start at 0.1 rather than 0 lets the tests see that the
// time was read and not defaulted.
const std::string tap = R"({"Event": {"Time": 0.1, "EventType": "HapticTransient", "EventParameters": [
    {"ParameterID": "HapticIntensity", "ParameterValue": 0.8}, {"ParameterID": "HapticSharpness", "ParameterValue": 0.4}]}})";

TEST(HapticPattern, ReadsEventsParametersAndCurves) {
    // The four entries land in three separate lists: two events, one parameter and one curve. The
    // tap stays first although the audio event starts earlier, so events keep the order of the
    // document and are not sorted by time.
    auto pattern = HapticPattern::fromAHAP(ahap(tap + R"(,
        {"Event": {"Time": 0, "EventType": "AudioContinuous", "EventDuration": 0.5,
                   "EventParameters": [{"ParameterID": "AudioPitch", "ParameterValue": -0.5}]}},
        {"Parameter": {"ParameterID": "HapticSharpnessControl", "Time": 0.2, "ParameterValue": -0.3}},
        {"ParameterCurve": {"ParameterID": "HapticIntensityControl", "Time": 0,
                            "ParameterCurveControlPoints": [{"Time": 0, "ParameterValue": 0}, {"Time": 0.3, "ParameterValue": 1}]}})"));
    // The message is printed only when parsing fails, which is also the only time there is an
    // error to read.
    ASSERT_TRUE(pattern) << pattern.error().message;
    ASSERT_EQ(pattern->events().size(), 2u);
    EXPECT_EQ(pattern->events()[0].type, haptics::EventType::hapticTransient);
    EXPECT_DOUBLE_EQ(pattern->events()[0].time, 0.1);
    EXPECT_EQ(pattern->events()[0].parameters.size(), 2u);
    EXPECT_FLOAT_EQ(pattern->events()[0].parameters[0].value, 0.8f);
    EXPECT_TRUE(pattern->hasAudio());
    // The duration is the latest end among the entries: the tap is at 0.1, the curve's last point
    // at 0.3, and the audio event ends at 0 + 0.5.
    EXPECT_DOUBLE_EQ(pattern->duration(), 0.5);
    ASSERT_EQ(pattern->parameters().size(), 1u);
    EXPECT_EQ(pattern->parameters()[0].id, haptics::DynamicParameterID::hapticSharpnessControl);
    ASSERT_EQ(pattern->curves().size(), 1u);
    EXPECT_EQ(pattern->curves()[0].points.size(), 2u);
}

TEST(HapticPattern, RejectsWhatTheFormatDoesNotAllow) {
    // Text that does not parse, valid JSON whose top level is no dictionary, and a dictionary with
    // wrong content each have their own code. From the first ahap() row on, each row breaks one
    // rule: an unknown type, a missing or negative time, a continuous event without duration, a
    // value out of range, an audio parameter on a haptic event, a waveform that cannot be found,
    // curve points going back in time, and two kinds in one entry.
    const std::pair<std::string, HapticErrorCode> cases[] = {
        {"{not json", HapticErrorCode::badJSON},
        {"[1, 2]", HapticErrorCode::notADictionary},
        {R"("Pattern")", HapticErrorCode::notADictionary},
        {R"({"Version": 1.0})", HapticErrorCode::invalidPattern},
        {R"({"Version": "one", "Pattern": []})", HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "HapticBuzz"}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"EventType": "HapticTransient"}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": -1, "EventType": "HapticTransient"}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "HapticContinuous"}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "HapticTransient",
                  "EventParameters": [{"ParameterID": "HapticIntensity", "ParameterValue": 1.5}]}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "HapticTransient",
                  "EventParameters": [{"ParameterID": "AudioVolume", "ParameterValue": 0.5}]}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "AudioCustom", "EventWaveformPath": "nowhere.wav"}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"ParameterCurve": {"ParameterID": "HapticIntensityControl", "Time": 0,
                  "ParameterCurveControlPoints": [{"Time": 0.5, "ParameterValue": 1}, {"Time": 0.1, "ParameterValue": 0}]}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Parameter": {"ParameterID": "HapticIntensityControl", "Time": 0, "ParameterValue": 2}})"), HapticErrorCode::invalidPattern},
        {ahap(R"({"Event": {"Time": 0, "EventType": "HapticTransient"}, "Parameter": {}})"), HapticErrorCode::invalidPattern},
    };
    for (const auto& [json, code] : cases) {
        auto pattern = HapticPattern::fromAHAP(json);
        // A pattern accepted by mistake has no error to compare, so the test stops here and names
        // the JSON.
        ASSERT_FALSE(pattern) << json;
        EXPECT_EQ(pattern.error().code, code) << json << ": " << pattern.error().message;
    }
}

TEST(HapticHardware, CapabilityFollowsTheDeviceProfileUnlessOverridden) {
    // The profile is shared by the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    auto saved = foundation::deviceProfile();
    ASSERT_TRUE(foundation::setDeviceProfile("pad"));
    EXPECT_FALSE(haptics::hardwareSupportsHaptics());
    EXPECT_FALSE(haptics::HapticEngine::make());
    ASSERT_TRUE(foundation::setDeviceProfile("pro"));
    EXPECT_TRUE(haptics::hardwareSupportsHaptics());
    {
        // The simulation says no while the profile still says yes, and the simulation wins. The
        // inner scope matters: once it ends, the answer comes from the profile again.
        haptics::SimulatedHaptics hardware;
        hardware.setSupportsHaptics(false);
        EXPECT_FALSE(haptics::hardwareSupportsHaptics());
    }
    EXPECT_TRUE(haptics::hardwareSupportsHaptics());
    foundation::setDeviceProfile(saved);
}

TEST(HapticHardware, PlayersNeedARunningEngineAndEveryCallIsRecorded) {
    // Locals are destroyed in reverse order, so the simulated hardware declared first outlives the
    // engine and the player.
    haptics::SimulatedHaptics hardware;
    hardware.setSupportsHaptics(true);
    auto engine = haptics::HapticEngine::make();
    ASSERT_TRUE(engine);
    auto pattern = HapticPattern::fromAHAP(ahap(tap));
    ASSERT_TRUE(pattern);
    // The name is what identifies the pattern in the recorded calls below.
    pattern->name = "tap";
    auto player = (*engine)->makeAdvancedPlayer(*pattern);
    ASSERT_TRUE(player);

    // start() returns an error or nothing, so a true result means it was refused. A player can be
    // made before the engine runs but not started.
    auto refused = (*player)->start(0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, HapticErrorCode::engineNotRunning);
    EXPECT_FALSE((*engine)->start());
    EXPECT_FALSE((*player)->start(0.5));
    EXPECT_TRUE((*player)->isPlaying());
    EXPECT_FALSE((*player)->sendParameters({{haptics::DynamicParameterID::hapticIntensityControl, 0.5f}}, 0));
    // A value of 3 is refused, yet the call still appears in the record below.
    auto outOfRange = (*player)->sendParameters({{haptics::DynamicParameterID::hapticIntensityControl, 3.0f}}, 0);
    ASSERT_TRUE(outOfRange);
    EXPECT_EQ(outOfRange->code, HapticErrorCode::invalidPattern);
    (*engine)->stop();
    EXPECT_FALSE((*player)->isPlaying());
    EXPECT_FALSE((*player)->stop(0));  // stopping needs no running engine

    // The record holds attempts in order, refused ones included: the first start comes before
    // engine.start. Questions such as isPlaying() leave no entry.
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{
                                    "engine.create",
                                    "engine.makeAdvancedPlayer tap",
                                    "advancedPlayer.start tap at 0",
                                    "engine.start",
                                    "advancedPlayer.start tap at 0.5",
                                    "advancedPlayer.sendParameters tap HapticIntensityControl=0.5 at 0",
                                    "advancedPlayer.sendParameters tap HapticIntensityControl=3 at 0",
                                    "engine.stop",
                                    "advancedPlayer.stop tap at 0",
                                }));
    // The arrow reaches the smart pointer, not the engine, so this destroys the engine. The player
    // outlives it and must report that with a code different from the one for a stopped engine.
    engine->reset();
    auto orphan = (*player)->start(0);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->code, HapticErrorCode::engineDestroyed);
}

TEST(HapticHardware, InjectedFailuresAndSystemStops) {
    haptics::SimulatedHaptics hardware;
    hardware.setSupportsHaptics(true);
    // Only the operation is given, so the message and the number of failures are the defaults.
    hardware.inject({.operation = haptics::HapticOperation::createEngine});
    auto failed = haptics::HapticEngine::make();
    ASSERT_FALSE(failed);
    EXPECT_EQ(haptics::describe(failed.error()), "injected failure (code 7)");

    auto engine = haptics::HapticEngine::make();  // the failure was for one call
    ASSERT_TRUE(engine);
    // A count of -1 keeps the failure in place, and the pattern name limits it: b is refused twice
    // while a goes through.
    hardware.inject({.operation = haptics::HapticOperation::makePlayer, .pattern = "b", .times = -1, .message = "no b"});
    auto a = HapticPattern::fromAHAP(ahap(tap)), b = HapticPattern::fromAHAP(ahap(tap));
    a->name = "a";
    b->name = "b";
    EXPECT_TRUE((*engine)->makePlayer(*a));
    EXPECT_FALSE((*engine)->makePlayer(*b));
    EXPECT_FALSE((*engine)->makePlayer(*b));

    // The handlers refer to these two variables, which are still alive when the engine is
    // destroyed below.
    std::vector<int> stops;
    int resets = 0;
    (*engine)->setStoppedHandler([&](haptics::StoppedReason r) { stops.push_back(static_cast<int>(r)); });
    (*engine)->setResetHandler([&] { ++resets; });
    ASSERT_FALSE((*engine)->start());
    hardware.stopEngines(haptics::StoppedReason::idleTimeout);
    EXPECT_FALSE((*engine)->isRunning());
    // A reason with no enumerator reaches the handler unchanged. The engine has already stopped by
    // now, and the handler is told all the same.
    hardware.stopEngines(99);
    hardware.resetEngines();
    EXPECT_EQ(stops, (std::vector<int>{3, 99}));
    EXPECT_EQ(resets, 1);
    engine->reset();
    hardware.stopEngines(1);  // a destroyed engine hears nothing
    EXPECT_EQ(stops.size(), 2u);
}

}  // namespace
