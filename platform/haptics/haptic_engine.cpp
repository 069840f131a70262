/*
 * Turns engine and player actions into recorded text lines and changes to a few flags. An engine
 * and its players hold the same EngineState through a shared_ptr, so a player that outlives its
 * engine still reads valid flags and can report that the engine was destroyed. Player actions all
 * go through PatternPlayer::perform, which settles the order of recording, refusal and state
 * change. A player can be made before the engine starts, but starting it succeeds only after
 * HapticEngine::start.
 */
#include "platform/haptics/haptic_engine.h"

#include "platform/haptics/haptic_hardware.h"

namespace haptics {

namespace {

std::string patternLabel(const HapticPattern& pattern) { return pattern.name.empty() ? "(unnamed)" : pattern.name; }

std::string atText(double atTime) { return " at " + detail::numberText(atTime); }

HapticError engineGone() { return {HapticErrorCode::engineDestroyed, "the engine was destroyed"}; }
HapticError engineStopped() { return {HapticErrorCode::engineNotRunning, "the engine is not running"}; }

}  // namespace

// Players

PatternPlayer::PatternPlayer(std::shared_ptr<EngineState> engine, HapticPattern pattern, const char* kind)
    : engine_(std::move(engine)), pattern_(std::move(pattern)), kind_(kind) {}

PatternPlayer::~PatternPlayer() = default;

// Recording comes first, so a refused call still reaches the log. An injected failure wins over
// `refusal`, which wins over the engine's state, and playing_ changes only once all of them pass.
// Starting an unnamed pattern at 0.25 gives the line "player.start (unnamed) at 0.25".
std::optional<HapticError> PatternPlayer::perform(const Call& call) {
    std::string label = patternLabel(pattern_);
    std::string line = std::string(kind_) + "." + call.verb + " " + label + call.arguments + atText(call.atTime);
    if (auto failure = detail::recordCall(call.operation, label, line)) return failure;
    if (call.refusal) return call.refusal;
    // Asked before `running`, because the engine's destructor clears that flag too and a destroyed
    // engine would otherwise be reported as merely stopped.
    if (call.needsEngine && engine_->destroyed) return engineGone();
    if (call.needsEngine && !engine_->running) return engineStopped();
    if (call.playingAfter) playing_ = *call.playingAfter;
    return std::nullopt;
}

std::optional<HapticError> PatternPlayer::start(double atTime) {
    return perform({HapticOperation::startPlayer, "start", atTime, true, true});
}

std::optional<HapticError> PatternPlayer::stop(double atTime) {
    // Stopping needs no running engine: a stopped engine plays nothing.
    return perform({HapticOperation::stopPlayer, "stop", atTime, false, false});
}

// Validates by building a throwaway pattern with no events. The error goes into `refusal` instead
// of being returned here, so the call is still recorded and an injected failure still comes first.
std::optional<HapticError> PatternPlayer::sendParameters(const std::vector<DynamicParameter>& parameters, double atTime) {
    Call call{HapticOperation::sendParameters, "sendParameters", atTime, true, std::nullopt};
    for (const auto& p : parameters) call.arguments += " " + std::string(ahapName(p.id)) + "=" + detail::numberText(p.value);
    // The same rules as parameters written into a pattern.
    if (auto check = HapticPattern::make({}, parameters); !check) call.refusal = check.error();
    return perform(call);
}

// Stopping the engine does not touch its players' playing_, so the engine's own flag has to be
// combined in here.
bool PatternPlayer::isPlaying() const { return playing_ && engine_->running; }

std::optional<HapticError> AdvancedPatternPlayer::pause(double atTime) {
    return perform({HapticOperation::stopPlayer, "pause", atTime, false, false});
}

std::optional<HapticError> AdvancedPatternPlayer::resume(double atTime) {
    return perform({HapticOperation::startPlayer, "resume", atTime, true, true});
}

// Engine

foundation::Expected<std::unique_ptr<HapticEngine>, HapticError> HapticEngine::make() {
    // Asked before the capability check, so an attempt on a device without haptics is recorded
    // too.
    if (auto failure = detail::recordCall(HapticOperation::createEngine, "", "engine.create"))
        return foundation::unexpected(*failure);
    if (!hardwareSupportsHaptics())
        return foundation::unexpected(HapticError{HapticErrorCode::unsupported, "the device has no haptics"});
    auto state = std::make_shared<EngineState>();
    {
        auto& hw = detail::hardware();
        std::lock_guard lock(hw.mutex);
        // The list holds weak pointers, so being registered does not keep an engine's state alive.
        hw.engines.push_back(state);
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<HapticEngine>(new HapticEngine(std::move(state)));
}

HapticEngine::HapticEngine(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}

// Must not run inside one of this engine's own handlers: the mutex is held while they run and is
// not recursive. The lock is released at the end of the body, before state_ gives up its
// reference.
HapticEngine::~HapticEngine() {
    std::lock_guard lock(state_->handlerMutex);  // waits for a handler still running
    state_->destroyed = true;
    state_->running = false;
    // Players may keep the state alive, so the handlers are dropped here to free whatever they
    // captured.
    state_->stoppedHandler = nullptr;
    state_->resetHandler = nullptr;
}

std::optional<HapticError> HapticEngine::start() {
    if (auto failure = detail::recordCall(HapticOperation::startEngine, "", "engine.start")) return failure;
    state_->running = true;
    return std::nullopt;
}

void HapticEngine::stop() {
    detail::recordCall(std::nullopt, "", "engine.stop");
    state_->running = false;
}

bool HapticEngine::isRunning() const { return state_->running; }

void HapticEngine::setStoppedHandler(std::function<void(StoppedReason)> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->stoppedHandler = std::move(handler);
}

void HapticEngine::setResetHandler(std::function<void()> handler) {
    std::lock_guard lock(state_->handlerMutex);
    state_->resetHandler = std::move(handler);
}

// The player gets its own copy of the pattern and a share of the engine's state.
foundation::Expected<std::unique_ptr<PatternPlayer>, HapticError> HapticEngine::makePlayer(const HapticPattern& pattern) {
    std::string label = patternLabel(pattern);
    if (auto failure = detail::recordCall(HapticOperation::makePlayer, label, "engine.makePlayer " + label))
        return foundation::unexpected(*failure);
    return std::unique_ptr<PatternPlayer>(new PatternPlayer(state_, pattern, "player"));
}

foundation::Expected<std::unique_ptr<AdvancedPatternPlayer>, HapticError> HapticEngine::makeAdvancedPlayer(
    const HapticPattern& pattern) {
    std::string label = patternLabel(pattern);
    if (auto failure = detail::recordCall(HapticOperation::makeAdvancedPlayer, label, "engine.makeAdvancedPlayer " + label))
        return foundation::unexpected(*failure);
    return std::unique_ptr<AdvancedPatternPlayer>(new AdvancedPatternPlayer(state_, pattern, "advancedPlayer"));
}

}  // namespace haptics
