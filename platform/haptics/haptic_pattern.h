// Haptic patterns: timed haptic and audio events with their parameters, and
// dynamic parameters that change a playing pattern. Patterns are built in
// memory or read from AHAP files (the JSON pattern format: "Version",
// "Metadata" and a "Pattern" list of "Event", "Parameter" and
// "ParameterCurve" items).
//
// Stands in for the platform's pattern type. Left out: audio resources
// registered at run time (custom audio events name a waveform file of the
// bundle instead) and pattern export.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/expected.h"

namespace haptics {

enum class HapticErrorCode : int {
    badJSON = 1,         // the bytes are not JSON
    notADictionary = 2,  // JSON, but its top level is not an object
    invalidPattern = 3,  // an event, parameter or curve the pattern format does not allow
    unsupported = 4,     // the hardware has no haptics
    engineNotRunning = 5,
    engineDestroyed = 6,
    injected = 7,        // a failure a test asked for
};

struct HapticError {
    HapticErrorCode code;
    std::string message;
};

// "message (code N)": how errors appear in console lines.
std::string describe(const HapticError& error);

enum class EventType { hapticTransient, hapticContinuous, audioContinuous, audioCustom };

enum class EventParameterID {
    hapticIntensity,
    hapticSharpness,
    attackTime,
    decayTime,
    releaseTime,
    sustained,
    audioVolume,
    audioPitch,
    audioPan,
    audioBrightness,
};

enum class DynamicParameterID {
    hapticIntensityControl,
    hapticSharpnessControl,
    hapticAttackTimeControl,
    hapticDecayTimeControl,
    hapticReleaseTimeControl,
    audioVolumeControl,
    audioPanControl,
    audioPitchControl,
    audioBrightnessControl,
    audioAttackTimeControl,
    audioDecayTimeControl,
    audioReleaseTimeControl,
};

// The names the pattern format uses ("HapticIntensity", "HapticTransient", ...).
std::string_view ahapName(EventType type);
std::string_view ahapName(EventParameterID id);
std::string_view ahapName(DynamicParameterID id);

struct EventParameter {
    EventParameterID id;
    float value;
};

struct HapticEvent {
    EventType type = EventType::hapticTransient;
    double time = 0;      // seconds from the start of the pattern
    double duration = 0;  // required by the continuous types; transients ignore it
    std::vector<EventParameter> parameters;
    std::string waveform;  // audioCustom only: a bundle resource file name ("click.wav")
};

struct DynamicParameter {
    DynamicParameterID id;
    float value;
    double relativeTime = 0;
};

struct ParameterCurvePoint {
    double relativeTime;
    float value;
};

struct ParameterCurve {
    DynamicParameterID id;
    double time = 0;
    std::vector<ParameterCurvePoint> points;
};

class HapticPattern {
public:
    // Checks every value against the format's rules: times finite and not
    // negative, continuous events with a positive duration, parameter values
    // within their range, custom audio naming a waveform the bundle has.
    static foundation::Expected<HapticPattern, HapticError> make(std::vector<HapticEvent> events,
                                                                 std::vector<DynamicParameter> parameters = {},
                                                                 std::vector<ParameterCurve> curves = {});
    // Reads AHAP JSON. A top level that is not an object gives notADictionary.
    static foundation::Expected<HapticPattern, HapticError> fromAHAP(std::string_view json);

    const std::vector<HapticEvent>& events() const { return events_; }
    const std::vector<DynamicParameter>& parameters() const { return parameters_; }
    const std::vector<ParameterCurve>& curves() const { return curves_; }
    // Time at which the last event ends.
    double duration() const;
    bool hasAudio() const;

    // A label for logs, usually the file it came from.
    std::string name;

private:
    std::vector<HapticEvent> events_;
    std::vector<DynamicParameter> parameters_;
    std::vector<ParameterCurve> curves_;
};

}  // namespace haptics
