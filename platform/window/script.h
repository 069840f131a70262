// Scripts of what a person does with the device, played by the headless
// host: one step a line, words separated by spaces, numbers in points and
// seconds ("#" starts a comment).
//
//   tap X Y                        a finger down and up at a window point
//   tap NAME                       the same at the centre of the control named NAME
//                                  (its accessibility identifier; nibs give their
//                                  outlets' names), the top-left one of several
//   drag X1 Y1 X2 Y2 [SECONDS]     a finger moved from one point to another (0.3 s)
//   wait SECONDS                   time passes on the clock (at most 600 s a step)
//   waitfor NAME [SECONDS]         time passes a tenth of a second at a time until the
//                                  control named NAME can be tapped; the script stops
//                                  when it cannot after SECONDS (60; at most 600)
//   key volume-up | volume-down    a volume button pressed
//   pinch X Y SCALE                two fingers about a point spread SCALE times apart (0.01 to 100)
//   tilt AX AY AZ                  the phone's sensors read this gravity, in g (-8 to 8 each)
//   turn DEGREES                   the phone points DEGREES right of where it started, turned
//                                  about the vertical (-45 to 45; negative: left), as between
//                                  the frames of a panorama
//   thermal nominal | fair | serious | critical   the phone's thermal state
//   watch KEY VALUE                the paired watch sends {KEY: VALUE} wanting a reply
//                                  (VALUE true, false, an integer or a real)
//   screenshot NAME                the key window saved as NAME.png
//
// A screenshot name is a plain file name: letters, digits, "-", "_" and ".",
// not starting with "." (so that a script cannot write outside its folder).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/device_profile.h"
#include "platform/foundation/expected.h"
#include "platform/ui/geometry.h"
#include "platform/ui/hardware_buttons.h"

namespace window {

struct ScriptStep {
    enum class Kind { tap, drag, wait, waitFor, key, pinch, tilt, turn, thermal, watch, screenshot };
    Kind kind = Kind::wait;
    ui::Point from;  // tap, drag, pinch
    ui::Point to;    // drag
    double seconds = 0;  // drag, wait, waitFor (the limit)
    double scale = 1;    // pinch
    double gravity[3] = {0, 0, 0};  // tilt: x, y, z
    double heading = 0;             // turn: degrees
    foundation::ThermalState thermal = foundation::ThermalState::nominal;
    ui::HardwareButton button = ui::HardwareButton::volumeUp;
    std::string name;  // screenshot; tap: the control's name (none: at `from`); waitFor: the control's; watch: the key
    std::variant<bool, std::int64_t, double> watchValue{false};
    int line = 0;

    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// The steps, or "line N: what is wrong" for the first bad line.
foundation::Expected<std::vector<ScriptStep>, std::string> parseScript(std::string_view text);

bool isScreenshotName(std::string_view name);
// Letters, digits, "_", ":" and "." (outlet and action names), starting with a letter.
bool isControlName(std::string_view name);

}  // namespace window
