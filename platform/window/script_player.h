// Plays a script against the application's key window on a manual clock:
// touches go in through the pointer stand-in, waits advance the clock (so
// timers, delayed work and animations run in order), and screenshots are
// drawn at the given scale into a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/expected.h"
#include "platform/window/script.h"

namespace window {

class ScriptPlayer {
public:
    ScriptPlayer(dispatch::ManualClock& clock, std::filesystem::path screenshots, double scale);

    // Plays the steps in order and returns the screenshots written (each
    // also printed as "Screenshot: PATH"). Stops at the first step that
    // cannot be done, with "line N: why".
    foundation::Expected<std::vector<std::filesystem::path>, std::string> play(const std::vector<ScriptStep>& steps);

private:
    // Lets the work a step set off finish (see dispatch::settle).
    void settle();

    dispatch::ManualClock& clock_;
    std::filesystem::path screenshots_;
    double scale_;
};

}  // namespace window
