// SimulatedHaptics: the haptic hardware as tests see it. While one lives it
// decides whether the device has haptics, fails the calls it is told to fail,
// records every call made to engines and players, and can stop or reset the
// engines as the system would. Without one, the capability follows the
// device profile and nothing is recorded.
//
// Calls are recorded as lines:
//   "engine.create", "engine.start", "engine.stop",
//   "engine.makePlayer Spawn", "engine.makeAdvancedPlayer continuous",
//   "player.start error1 at 0", "player.stop notification2 at 0",
//   "advancedPlayer.sendParameters continuous HapticIntensityControl=0.5 HapticSharpnessControl=0.25 at 0".
// Players are named by their pattern's name; a failed call is recorded too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/haptics/haptic_engine.h"

namespace haptics {

struct InjectedFailure {
    HapticOperation operation;
    std::string pattern = {};  // only calls about this pattern; empty: any
    int times = 1;             // how many calls fail; negative: every call, 0: none
    std::string message = "injected failure";
};

class SimulatedHaptics {
public:
    SimulatedHaptics();
    ~SimulatedHaptics();
    SimulatedHaptics(const SimulatedHaptics&) = delete;
    SimulatedHaptics& operator=(const SimulatedHaptics&) = delete;

    // Overrides the device profile's answer.
    void setSupportsHaptics(bool supports);
    void inject(InjectedFailure failure);

    std::vector<std::string> calls() const;
    void clearCalls();

    // The system stops every live engine with this raw reason and calls
    // their stopped handlers.
    void stopEngines(int reason);
    void stopEngines(StoppedReason reason) { stopEngines(static_cast<int>(reason)); }
    // The system's haptic server resets: every engine stops and its reset
    // handler is called.
    void resetEngines();
};

}  // namespace haptics
