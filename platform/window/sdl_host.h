// The host with a display: an SDL2 window as large as the main screen of
// the device profile (shrunk to fit the desktop unless a scale is given)
// shows the key window, redrawn (up to 60 times a second on real time) when
// something in it changed or moves with the clock. The
// left mouse button is a finger, the wheel scrolls as a dragging finger, and
// the keys Up, "+" and Page Up press volume up, Down, "-" and Page Down
// volume down; Escape or closing the window ends the program.
//
// With a script the window plays it as the headless host does, on the
// program's manual clock: each sixtieth of a second of script time is a
// frame the window shows (left out while showing frames would hold the play
// back), screenshots are what the window shows, and the program ends with
// the script (Escape or closing the window stops it).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/ui/application.h"
#include "platform/window/script.h"

namespace window {

struct WindowScript {
    dispatch::ManualClock* clock = nullptr;  // the program's, installed before launching
    std::vector<ScriptStep> steps;
};

struct WindowSettings {
    std::optional<int> frames;                         // close after this many frames
    // Scripted: the screenshots' folder; else on closing, "window.png" of
    // what the window showed.
    std::optional<std::filesystem::path> screenshots;
    std::optional<double> scale;                       // pixels per point
    std::optional<WindowScript> script;                // played in place of the pointer and keys
};

class SdlHost final : public ui::ApplicationHost {
public:
    // Opens the display and the window; none when there is no display to
    // open (the reason is printed).
    static std::unique_ptr<SdlHost> open(WindowSettings settings);
    ~SdlHost() override;

    // 0 when the window was closed normally (or the script played to its
    // end), 1 when drawing into it, saving its screenshot or a script step
    // failed.
    int run(ui::Application& application) override;

private:
    int playScript(ui::Application& application);

    struct State;
    explicit SdlHost(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace window
