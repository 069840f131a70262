// The haptic engine and its players.
//
// Stands in for the platform's haptic engine: an engine that is made, started
// and stopped, reports when the system stopped or reset it, and makes pattern
// players; players start, stop and take dynamic parameters at a time
// (seconds from now; 0 is at once). The engine here produces no vibration
// and no sound: it is a model of the hardware that records every call, so
// tests can assert what was asked of it (see SimulatedHaptics).
//
// Whether the device has haptics comes from the simulated device profile:
// phones do, pads do not. Players need a running engine to start or to take
// parameters; stopping is always allowed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/haptics/haptic_pattern.h"

namespace haptics {

// Why the system stopped an engine. Handlers receive any raw value the
// system sends, listed or not.
enum class StoppedReason : int {
    systemError = -1,
    audioSessionInterrupt = 1,
    applicationSuspended = 2,
    idleTimeout = 3,
    notifyWhenFinished = 4,
    engineDestroyed = 5,
    gameControllerDisconnect = 6,
};

// The calls a test can make fail (SimulatedHaptics::inject).
enum class HapticOperation {
    createEngine,
    startEngine,
    makePlayer,
    makeAdvancedPlayer,
    startPlayer,  // and resume
    stopPlayer,   // and pause
    sendParameters,
};

// The hardware's capability, asked once per question; cheap.
bool hardwareSupportsHaptics();

struct EngineState;  // shared by an engine and the players it made

class PatternPlayer {
public:
    virtual ~PatternPlayer();
    PatternPlayer(const PatternPlayer&) = delete;
    PatternPlayer& operator=(const PatternPlayer&) = delete;

    // Each gives the failure, or none on success.
    std::optional<HapticError> start(double atTime);
    std::optional<HapticError> stop(double atTime);
    std::optional<HapticError> sendParameters(const std::vector<DynamicParameter>& parameters, double atTime);

    const HapticPattern& pattern() const { return pattern_; }
    bool isPlaying() const;

protected:
    friend class HapticEngine;
    PatternPlayer(std::shared_ptr<EngineState> engine, HapticPattern pattern, const char* kind);

    // One call on the player: recorded, then refused when a test injected a
    // failure, when `refusal` is set, or when it needs an engine that is not
    // running; otherwise the playing state becomes `playingAfter`.
    struct Call {
        HapticOperation operation;
        const char* verb;
        double atTime;
        bool needsEngine;
        std::optional<bool> playingAfter;
        std::string arguments = {};
        std::optional<HapticError> refusal = {};
    };
    std::optional<HapticError> perform(const Call& call);
    std::shared_ptr<EngineState> engine_;
    HapticPattern pattern_;
    const char* kind_;  // "player" or "advancedPlayer", for the call log
    bool playing_ = false;
};

// A player that can also pause and resume where it stopped.
class AdvancedPatternPlayer : public PatternPlayer {
public:
    std::optional<HapticError> pause(double atTime);
    std::optional<HapticError> resume(double atTime);

private:
    friend class HapticEngine;
    using PatternPlayer::PatternPlayer;
};

class HapticEngine {
public:
    // Fails on hardware without haptics, and when a test injects a failure.
    static foundation::Expected<std::unique_ptr<HapticEngine>, HapticError> make();
    ~HapticEngine();
    HapticEngine(const HapticEngine&) = delete;
    HapticEngine& operator=(const HapticEngine&) = delete;

    std::optional<HapticError> start();
    // Stops at once; the stopped handler is for stops the engine's user did
    // not ask for, so it is not called.
    void stop();
    bool isRunning() const;

    // Called on the thread that stops or resets the hardware; a handler must
    // not set handlers itself.
    void setStoppedHandler(std::function<void(StoppedReason)> handler);
    void setResetHandler(std::function<void()> handler);

    foundation::Expected<std::unique_ptr<PatternPlayer>, HapticError> makePlayer(const HapticPattern& pattern);
    foundation::Expected<std::unique_ptr<AdvancedPatternPlayer>, HapticError> makeAdvancedPlayer(const HapticPattern& pattern);

private:
    explicit HapticEngine(std::shared_ptr<EngineState> state);
    std::shared_ptr<EngineState> state_;
};

}  // namespace haptics
