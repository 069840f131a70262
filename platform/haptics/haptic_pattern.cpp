/*
 * Builds haptic patterns from memory or from AHAP JSON and refuses those that break the format's
 * rules. Reading has two stages: the read functions check only JSON shape, types and known names,
 * and HapticPattern::make then checks times, durations, ranges and which parameter fits which
 * event. fromAHAP ends in make, so both routes obey the same rules. The first problem found ends
 * the work with an error that says where it was. The name tables serve both directions, parsing
 * files and writing messages.
 */
#include "platform/haptics/haptic_pattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/haptics/haptic_hardware.h"

namespace haptics {

namespace {

using foundation::Json;

// N has to equal the number of rows. Too small does not compile; too large leaves rows with an
// empty name, which an empty string in a file would then match.
template <class E, std::size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

// The texts are compared exactly, case included, with what a file contains, so changing one
// changes which files can be read.
constexpr Names<EventType, 4> eventTypeNames{{
    {EventType::hapticTransient, "HapticTransient"},
    {EventType::hapticContinuous, "HapticContinuous"},
    {EventType::audioContinuous, "AudioContinuous"},
    {EventType::audioCustom, "AudioCustom"},
}};

constexpr Names<EventParameterID, 10> eventParameterNames{{
    {EventParameterID::hapticIntensity, "HapticIntensity"},
    {EventParameterID::hapticSharpness, "HapticSharpness"},
    {EventParameterID::attackTime, "AttackTime"},
    {EventParameterID::decayTime, "DecayTime"},
    {EventParameterID::releaseTime, "ReleaseTime"},
    {EventParameterID::sustained, "Sustained"},
    {EventParameterID::audioVolume, "AudioVolume"},
    {EventParameterID::audioPitch, "AudioPitch"},
    {EventParameterID::audioPan, "AudioPan"},
    {EventParameterID::audioBrightness, "AudioBrightness"},
}};

// The same names serve both "Parameter" and "ParameterCurve" items.
constexpr Names<DynamicParameterID, 12> dynamicParameterNames{{
    {DynamicParameterID::hapticIntensityControl, "HapticIntensityControl"},
    {DynamicParameterID::hapticSharpnessControl, "HapticSharpnessControl"},
    {DynamicParameterID::hapticAttackTimeControl, "HapticAttackTimeControl"},
    {DynamicParameterID::hapticDecayTimeControl, "HapticDecayTimeControl"},
    {DynamicParameterID::hapticReleaseTimeControl, "HapticReleaseTimeControl"},
    {DynamicParameterID::audioVolumeControl, "AudioVolumeControl"},
    {DynamicParameterID::audioPanControl, "AudioPanControl"},
    {DynamicParameterID::audioPitchControl, "AudioPitchControl"},
    {DynamicParameterID::audioBrightnessControl, "AudioBrightnessControl"},
    {DynamicParameterID::audioAttackTimeControl, "AudioAttackTimeControl"},
    {DynamicParameterID::audioDecayTimeControl, "AudioDecayTimeControl"},
    {DynamicParameterID::audioReleaseTimeControl, "AudioReleaseTimeControl"},
}};

// A value without a row gives "?", so an enumerator added without its row still prints something
// but cannot be read from a file.
template <class E, std::size_t N>
std::string_view nameIn(const Names<E, N>& names, E value) {
    for (const auto& [v, n] : names)
        if (v == value) return n;
    return "?";
}

template <class E, std::size_t N>
std::optional<E> valueIn(const Names<E, N>& names, std::string_view text) {
    for (const auto& [v, n] : names)
        if (n == text) return v;
    return std::nullopt;
}

bool isAudio(EventType type) { return type == EventType::audioContinuous || type == EventType::audioCustom; }

// Both ends belong to the range: 0 and 1 are both accepted for {0, 1}.
struct Range {
    float low, high;
};

// Pitch and pan swing both ways around 0, so -0.5 is accepted for audioPan but refused for
// audioVolume.
Range rangeOf(EventParameterID id) {
    switch (id) {
    case EventParameterID::audioPitch:
    case EventParameterID::audioPan:
        return {-1, 1};
    default:
        return {0, 1};
    }
}

// The default is the other way round from event parameters: only intensity and volume are limited
// to 0 to 1. Brightness shows the difference: -0.5 is refused as audioBrightness on an event but
// accepted as audioBrightnessControl.
Range rangeOf(DynamicParameterID id) {
    switch (id) {
    case DynamicParameterID::hapticIntensityControl:
    case DynamicParameterID::audioVolumeControl:
        return {0, 1};
    default:
        return {-1, 1};
    }
}

// Which event kinds a parameter belongs to: the haptic pair only to haptic
// events, the audio ones only to audio events, the envelope to both.
bool parameterFits(EventParameterID id, EventType type) {
    switch (id) {
    case EventParameterID::hapticIntensity:
    case EventParameterID::hapticSharpness:
        return !isAudio(type);
    case EventParameterID::audioVolume:
    case EventParameterID::audioPitch:
    case EventParameterID::audioPan:
    case EventParameterID::audioBrightness:
        return isAudio(type);
    // Takes in attack, decay, release and sustained. A new ID without a case of its own would be
    // accepted on every event type.
    default:
        return true;
    }
}

// Returns the bare Unexpected, which converts to an Expected of any value type, so the readers and
// make can all return it directly.
foundation::Unexpected<HapticError> invalid(std::string message) {
    return foundation::unexpected(HapticError{HapticErrorCode::invalidPattern, std::move(message)});
}

// The finite test matters for infinity, which would pass `t >= 0`.
bool validTime(double t) { return std::isfinite(t) && t >= 0; }

bool within(float value, Range r) { return std::isfinite(value) && value >= r.low && value <= r.high; }

// JSON reading helpers: each gives none when the member is missing or of
// another type, and the caller names what was wrong.
std::optional<double> number(const Json& object, const char* key) {
    const Json* it = object.find(key);
    if (!it || !it->isNumber()) return std::nullopt;
    return it->asDouble();
}

std::optional<std::string> text(const Json& object, const char* key) {
    const Json* it = object.find(key);
    if (!it || !it->isString()) return std::nullopt;
    return it->asString();
}

// Checks shape only: a negative Time passes here and is refused later by make. A missing
// EventDuration stays 0, which make accepts for transients and refuses for continuous events.
foundation::Expected<HapticEvent, HapticError> readEvent(const Json& json, const std::string& where) {
    if (!json.isObject()) return invalid(where + ": not an object");
    HapticEvent event;
    auto type = text(json, "EventType");
    // A missing EventType, one that is not a string and an unknown name all end as none, so they
    // share one error.
    auto parsedType = type ? valueIn(eventTypeNames, *type) : std::nullopt;
    if (!parsedType) return invalid(where + ": missing or unknown EventType");
    event.type = *parsedType;
    auto time = number(json, "Time");
    if (!time) return invalid(where + ": missing Time");
    event.time = *time;
    // number() gives none both for a missing member and for one of the wrong type. Looking the
    // member up first keeps absence allowed while a wrong type is an error.
    if (json.find("EventDuration")) {
        auto duration = number(json, "EventDuration");
        if (!duration) return invalid(where + ": EventDuration is not a number");
        event.duration = *duration;
    }
    if (json.find("EventWaveformPath")) {
        auto waveform = text(json, "EventWaveformPath");
        if (!waveform) return invalid(where + ": EventWaveformPath is not a string");
        event.waveform = *waveform;
    }
    if (json.find("EventParameters")) {
        const auto& list = *json.find("EventParameters");
        if (!list.isArray()) return invalid(where + ": EventParameters is not a list");
        for (const auto& item : list.items()) {
            // Members are looked up only once the item is known to be an object; anything else
            // leaves both values empty and fails below. One bad entry refuses the whole event.
            auto id = item.isObject() ? text(item, "ParameterID") : std::nullopt;
            auto parsedID = id ? valueIn(eventParameterNames, *id) : std::nullopt;
            auto value = item.isObject() ? number(item, "ParameterValue") : std::nullopt;
            if (!parsedID || !value) return invalid(where + ": an event parameter lacks a known ParameterID or a ParameterValue");
            // Narrowed to float before make checks the range, so 1.00000001 becomes exactly 1 and
            // is accepted.
            event.parameters.push_back({*parsedID, static_cast<float>(*value)});
        }
    }
    return event;
}

// Time is required here, although DynamicParameter gives it a default of 0 when built in memory.
foundation::Expected<DynamicParameter, HapticError> readParameter(const Json& json, const std::string& where) {
    auto id = json.isObject() ? text(json, "ParameterID") : std::nullopt;
    auto parsedID = id ? valueIn(dynamicParameterNames, *id) : std::nullopt;
    auto time = json.isObject() ? number(json, "Time") : std::nullopt;
    auto value = json.isObject() ? number(json, "ParameterValue") : std::nullopt;
    if (!parsedID || !time || !value) return invalid(where + ": needs a known ParameterID, a Time and a ParameterValue");
    return DynamicParameter{*parsedID, static_cast<float>(*value), *time};
}

foundation::Expected<ParameterCurve, HapticError> readCurve(const Json& json, const std::string& where) {
    auto id = json.isObject() ? text(json, "ParameterID") : std::nullopt;
    auto parsedID = id ? valueIn(dynamicParameterNames, *id) : std::nullopt;
    auto time = json.isObject() ? number(json, "Time") : std::nullopt;
    // Also returns for anything that is not an object, since both values are then empty, so the
    // lookup below can rely on having one.
    if (!parsedID || !time) return invalid(where + ": needs a known ParameterID and a Time");
    const Json* points = json.find("ParameterCurveControlPoints");
    if (!points || !points->isArray()) return invalid(where + ": needs ParameterCurveControlPoints");
    ParameterCurve curve{*parsedID, *time, {}};
    // An empty list passes this loop and is refused by make.
    for (const auto& point : points->items()) {
        auto t = point.isObject() ? number(point, "Time") : std::nullopt;
        auto v = point.isObject() ? number(point, "ParameterValue") : std::nullopt;
        if (!t || !v) return invalid(where + ": a control point needs a Time and a ParameterValue");
        curve.points.push_back({*t, static_cast<float>(*v)});
    }
    return curve;
}

}  // namespace

// For example "the device has no haptics (code 4)".
std::string describe(const HapticError& error) {
    return error.message + " (code " + std::to_string(static_cast<int>(error.code)) + ")";
}

std::string_view ahapName(EventType type) { return nameIn(eventTypeNames, type); }
std::string_view ahapName(EventParameterID id) { return nameIn(eventParameterNames, id); }
std::string_view ahapName(DynamicParameterID id) { return nameIn(dynamicParameterNames, id); }

// Takes the lists by value so they can be moved into the pattern once everything has passed. The
// number in "event N" is the position in `events`, not in the AHAP list: if a file holds a
// Parameter and then a faulty Event, that event is item 1 there but "event 0" here. The pattern's
// name is left empty for the caller to set.
foundation::Expected<HapticPattern, HapticError> HapticPattern::make(std::vector<HapticEvent> events,
                                                                     std::vector<DynamicParameter> parameters,
                                                                     std::vector<ParameterCurve> curves) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        std::string where = "event " + std::to_string(i);
        if (!validTime(e.time)) return invalid(where + ": bad Time " + detail::numberText(e.time));
        bool continuous = e.type == EventType::hapticContinuous || e.type == EventType::audioContinuous;
        // Negative or non-finite durations are refused for every type, and 0 only for the
        // continuous ones: a transient with 0 passes, a hapticContinuous with 0 does not.
        if (!std::isfinite(e.duration) || e.duration < 0 || (continuous && e.duration <= 0))
            return invalid(where + ": " + std::string(ahapName(e.type)) + " needs a positive EventDuration");
        // Only audioCustom has its waveform checked; on other types the field is kept as given.
        // The empty test comes first, so the bundle is not asked for a file without a name.
        if (e.type == EventType::audioCustom &&
            (e.waveform.empty() || !foundation::Bundle::main().pathForResource(e.waveform, "")))
            return invalid(where + ": waveform \"" + e.waveform + "\" is not in the bundle");
        for (const auto& p : e.parameters) {
            // Fit is tested before range, so hapticIntensity 0.5 on an audio event is reported as
            // not applying, even though 0.5 is in range.
            if (!parameterFits(p.id, e.type))
                return invalid(where + ": " + std::string(ahapName(p.id)) + " does not apply to " + std::string(ahapName(e.type)));
            if (!within(p.value, rangeOf(p.id)))
                return invalid(where + ": " + std::string(ahapName(p.id)) + " out of range: " + detail::numberText(p.value));
        }
    }
    // Parameters need not be in time order, and the same ID may appear more than once.
    // PatternPlayer::sendParameters relies on this loop when it calls make with no events.
    for (const auto& p : parameters) {
        if (!validTime(p.relativeTime) || !within(p.value, rangeOf(p.id)))
            return invalid("parameter " + std::string(ahapName(p.id)) + ": bad Time or value " + detail::numberText(p.value));
    }
    for (const auto& c : curves) {
        if (!validTime(c.time) || c.points.empty())
            return invalid("curve " + std::string(ahapName(c.id)) + ": bad Time or no control points");
        // Point times may repeat but not go back: 0, 0.5, 0.5 passes and 0.5, 0.2 fails. Starting
        // from 0 lets the first point have any valid time.
        double previous = 0;
        for (const auto& point : c.points) {
            if (!validTime(point.relativeTime) || point.relativeTime < previous || !within(point.value, rangeOf(c.id)))
                return invalid("curve " + std::string(ahapName(c.id)) + ": control points out of order or out of range");
            previous = point.relativeTime;
        }
    }
    HapticPattern pattern;
    pattern.events_ = std::move(events);
    pattern.parameters_ = std::move(parameters);
    pattern.curves_ = std::move(curves);
    return pattern;
}

// Gives badJSON or notADictionary for the outer layers and invalidPattern for what lies inside
// them. Top-level members other than Version and Pattern are ignored.
foundation::Expected<HapticPattern, HapticError> HapticPattern::fromAHAP(std::string_view text) {
    auto parsed = foundation::parseJson(text);
    if (!parsed) return foundation::unexpected(HapticError{HapticErrorCode::badJSON, "the data is not JSON"});
    const Json& json = *parsed;
    if (!json.isObject())
        return foundation::unexpected(HapticError{HapticErrorCode::notADictionary, "the top level is not a dictionary"});
    // Version may be absent, and its value is not compared with anything.
    if (json.find("Version") && !json.find("Version")->isNumber()) return invalid("Version is not a number");
    const Json* list = json.find("Pattern");
    if (!list || !list->isArray()) return invalid("no Pattern list");

    std::vector<HapticEvent> events;
    std::vector<DynamicParameter> parameters;
    std::vector<ParameterCurve> curves;
    // Sorts the items into three lists. Order is kept within each kind, but the order between
    // kinds is lost.
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        const auto& item = list->items()[i];
        std::string where = "pattern item " + std::to_string(i);
        // Counting members refuses an item that holds both an Event and a Parameter, of which the
        // chain below would read only the first.
        if (!item.isObject() || item.members().size() != 1) return invalid(where + ": needs exactly one Event, Parameter or ParameterCurve");
        if (item.find("Event")) {
            auto event = readEvent(*item.find("Event"), where);
            if (!event) return foundation::unexpected(event.error());
            events.push_back(std::move(*event));
        } else if (item.find("Parameter")) {
            auto parameter = readParameter(*item.find("Parameter"), where);
            if (!parameter) return foundation::unexpected(parameter.error());
            parameters.push_back(*parameter);
        } else if (item.find("ParameterCurve")) {
            auto curve = readCurve(*item.find("ParameterCurve"), where);
            if (!curve) return foundation::unexpected(curve.error());
            curves.push_back(std::move(*curve));
        } else {
            // Reached when the single member has some other name.
            return invalid(where + ": needs exactly one Event, Parameter or ParameterCurve");
        }
    }
    return make(std::move(events), std::move(parameters), std::move(curves));
}

// Takes the latest end, because events may overlap and come in any order: one at 0 lasting 2 and
// one at 1 lasting 0.5 give 2, not 1.5. Parameters and curves do not count, and a pattern without
// events gives 0.
double HapticPattern::duration() const {
    double end = 0;
    for (const auto& e : events_) end = std::max(end, e.time + e.duration);
    return end;
}

// False for a pattern without events; audio parameters or curves alone do not make it true.
bool HapticPattern::hasAudio() const {
    return std::any_of(events_.begin(), events_.end(), [](const HapticEvent& e) { return isAudio(e.type); });
}

}  // namespace haptics
