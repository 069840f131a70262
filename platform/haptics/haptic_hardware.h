// Implementation header of the haptics area: the simulated hardware that
// engines, players and SimulatedHaptics share.
#pragma once

#include <atomic>
#include <charconv>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/haptics/haptic_engine.h"
#include "platform/haptics/simulated_haptics.h"

namespace haptics {

struct EngineState {
    std::atomic<bool> running{false};
    std::atomic<bool> destroyed{false};
    std::mutex handlerMutex;  // held while a handler runs, so clearing one waits for it
    std::function<void(StoppedReason)> stoppedHandler;
    std::function<void()> resetHandler;
};

namespace detail {

struct Hardware {
    std::mutex mutex;
    int scopes = 0;  // live SimulatedHaptics; calls are recorded only while one lives
    std::optional<bool> supportsOverride;
    std::vector<InjectedFailure> failures;
    std::vector<std::string> calls;
    std::vector<std::weak_ptr<EngineState>> engines;
};

Hardware& hardware();

// Records one call and gives the failure a test injected for it, if any.
// Calls without an operation (engine.stop) cannot fail.
std::optional<HapticError> recordCall(std::optional<HapticOperation> operation, const std::string& pattern,
                                      const std::string& line);

// Shortest text that reads back as the same number ("0.25", "1").
template <class T>
std::string numberText(T value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Engines the system can still stop or reset.
std::vector<std::shared_ptr<EngineState>> liveEngines();

}  // namespace detail
}  // namespace haptics
