// Plays a script against the application's key window on a manual clock:
// touches go in through the pointer stand-in, waits advance the clock (so
// timers, delayed work and animations run in order), and screenshots are
// drawn at the given scale into a folder. Where a window shows the play,
// time moves a frame at a time and each frame is shown; screenshots are
// then what the window showed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/expected.h"
#include "platform/imageio/image.h"
#include "platform/ui/application.h"
#include "platform/window/script.h"

namespace window {

// A window the script plays in.
struct ScriptStage {
    // Seconds of script time between frames.
    double frameInterval = 1.0 / 60;
    // A frame: shows the key window as it is now, or leaves the frame out
    // when showing it would hold the play back; false stops the script (the
    // window was closed).
    std::function<bool()> showFrame;
    // Shows the key window as it is now and returns what the window shows,
    // for a screenshot; empty when it cannot be read.
    std::function<imageio::Image()> shownPicture;
};

class ScriptPlayer {
public:
    // Without a stage screenshots are drawn from the key window at `scale`.
    ScriptPlayer(dispatch::ManualClock& clock, std::filesystem::path screenshots, double scale,
                 std::optional<ScriptStage> stage = std::nullopt);

    // Plays the steps in order and returns the screenshots written (each
    // also printed as "Screenshot: PATH"). Stops at the first step that
    // cannot be done, with "line N: why".
    foundation::Expected<std::vector<std::filesystem::path>, std::string> play(const std::vector<ScriptStep>& steps);

    // Plays the steps, then ends the application: 0 when the whole script
    // was played, 1 when a step failed (printed as "Script stopped: why").
    int playThenTerminate(ui::Application& application, const std::vector<ScriptStep>& steps);

private:
    // Lets the work a step set off finish (see dispatch::settle).
    void settle();
    // Moves the clock `seconds` on: at once, or a frame at a time (each
    // shown) on a stage. False when the stage was closed.
    bool advance(double seconds);
    // The stage shows the window now; true without one.
    bool show();

    dispatch::ManualClock& clock_;
    std::filesystem::path screenshots_;
    double scale_;
    std::optional<ScriptStage> stage_;
};

}  // namespace window
