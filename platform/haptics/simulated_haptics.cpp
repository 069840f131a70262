/*
 * Keeps one process-wide record of simulated hardware, guarded by its mutex, and lets a test steer
 * it. A reported call is logged by recordCall, which also answers with the injected failure that
 * applies to it, if there is one. Stops and resets take strong references from liveEngines first
 * and then call the handlers without the hardware lock. Overrides, failures and calls are shared
 * by all SimulatedHaptics objects alive at once, and are dropped when the last of them goes.
 */
#include "platform/haptics/simulated_haptics.h"

#include <algorithm>

#include "platform/foundation/device_profile.h"
#include "platform/haptics/haptic_hardware.h"

namespace haptics {

namespace detail {

Hardware& hardware() {
    static Hardware instance;
    return instance;
}

std::optional<HapticError> recordCall(std::optional<HapticOperation> operation, const std::string& pattern,
                                      const std::string& line) {
    auto& hw = hardware();
    std::lock_guard lock(hw.mutex);
    if (hw.scopes == 0) return std::nullopt;
    hw.calls.push_back(line);
    if (!operation) return std::nullopt;
    for (auto it = hw.failures.begin(); it != hw.failures.end(); ++it) {
        // The first match in injection order wins. A spent entry is skipped, and an empty pattern
        // matches calls about any pattern.
        if (it->times == 0 || it->operation != *operation || (!it->pattern.empty() && it->pattern != pattern)) continue;
        HapticError error{HapticErrorCode::injected, it->message};
        // With times 2, one call leaves 1 and the next erases the entry; a negative count is never
        // decremented. The error copied the message beforehand, because the erase destroys the
        // entry and invalidates the iterator.
        if (it->times > 0 && --it->times == 0) hw.failures.erase(it);
        return error;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<EngineState>> liveEngines() {
    auto& hw = hardware();
    std::lock_guard lock(hw.mutex);
    std::vector<std::shared_ptr<EngineState>> live;
    std::erase_if(hw.engines, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : hw.engines) {
        if (auto state = weak.lock(); state && !state->destroyed) live.push_back(state);
    }
    return live;
}

}  // namespace detail

bool hardwareSupportsHaptics() {
    {
        // The inner block releases the lock before the device profile is asked.
        auto& hw = detail::hardware();
        std::lock_guard lock(hw.mutex);
        if (hw.supportsOverride) return *hw.supportsOverride;
    }
    return foundation::deviceProfile().idiom == foundation::UserInterfaceIdiom::phone;
}

SimulatedHaptics::SimulatedHaptics() {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    ++hw.scopes;
}

SimulatedHaptics::~SimulatedHaptics() {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    if (--hw.scopes == 0) {
        hw.supportsOverride.reset();
        hw.failures.clear();
        hw.calls.clear();
    }
}

void SimulatedHaptics::setSupportsHaptics(bool supports) {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    hw.supportsOverride = supports;
}

void SimulatedHaptics::inject(InjectedFailure failure) {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    hw.failures.push_back(std::move(failure));
}

std::vector<std::string> SimulatedHaptics::calls() const {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    return hw.calls;
}

void SimulatedHaptics::clearCalls() {
    auto& hw = detail::hardware();
    std::lock_guard lock(hw.mutex);
    hw.calls.clear();
}

void SimulatedHaptics::stopEngines(int reason) {
    for (const auto& engine : detail::liveEngines()) {
        std::lock_guard lock(engine->handlerMutex);
        // Cleared before the handler runs, so a handler that looks at the state finds the engine
        // already stopped.
        engine->running = false;
        if (engine->stoppedHandler) engine->stoppedHandler(static_cast<StoppedReason>(reason));
    }
}

void SimulatedHaptics::resetEngines() {
    for (const auto& engine : detail::liveEngines()) {
        std::lock_guard lock(engine->handlerMutex);
        engine->running = false;
        if (engine->resetHandler) engine->resetHandler();
    }
}

}  // namespace haptics
