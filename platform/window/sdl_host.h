// The host with a display: an SDL2 window as large as the main screen of
// the device profile (shrunk to fit the desktop unless a scale is given)
// shows the key window, redrawn (up to 60 times a second on real time) when
// something in it changed or moves with the clock. The
// left mouse button is a finger, the wheel scrolls as a dragging finger, and
// the keys Up, "+" and Page Up press volume up, Down, "-" and Page Down
// volume down; Escape or closing the window ends the program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ui/application.h"

namespace window {

struct WindowSettings {
    std::optional<int> frames;                         // close after this many frames
    std::optional<std::filesystem::path> screenshots;  // on closing, "window.png" of what the window showed
    std::optional<double> scale;                       // pixels per point
};

class SdlHost final : public ui::ApplicationHost {
public:
    // Opens the display and the window; none when there is no display to
    // open (the reason is printed).
    static std::unique_ptr<SdlHost> open(WindowSettings settings);
    ~SdlHost() override;

    // 0 when the window was closed normally, 1 when drawing into it or
    // saving its screenshot failed.
    int run(ui::Application& application) override;

private:
    struct State;
    explicit SdlHost(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace window
