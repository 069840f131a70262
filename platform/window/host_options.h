// The application host: how the `quorin` program shows itself. With a
// display an SDL2 window shows the key window and turns the pointer and keys
// into touches and button presses, on real time. Without one the program
// plays a script of touches, waits and key presses on a manual clock and
// writes screenshots; a window can play a script too.
//
// This file: the command line.
//   quorin [--window | --headless] [--script FILE] [--screenshots DIR]
//          [--frames N] [--scale S] [--open NAME] [--log-level LEVEL]
//          [--log-file FILE]
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/console.h"
#include "platform/foundation/expected.h"

namespace window {

enum class HostMode { automatic, window, headless };

struct HostOptions {
    HostMode mode = HostMode::automatic;
    std::optional<std::filesystem::path> script;       // the steps to play (headless or in the window)
    std::optional<std::filesystem::path> screenshots;  // where screenshots go
    std::optional<int> frames;                         // window: close after this many frames
    std::optional<double> scale;                       // pixels per point of window and screenshots
    std::optional<std::string> open;                   // a screen to present over the root, by class name
    std::optional<foundation::LogLevel> logLevel;      // the console's level, over QUORIN_LOG
    std::optional<std::filesystem::path> logFile;      // a copy of the console at info
    bool help = false;
};

// The arguments after the program name; an error text for anything unknown,
// missing or out of range.
foundation::Expected<HostOptions, std::string> parseHostOptions(const std::vector<std::string>& arguments);

extern const char* const hostUsage;

// The console's level: --log-level, else QUORIN_LOG (read through
// `environment`), else info; an error text for a QUORIN_LOG it cannot read.
foundation::Expected<foundation::LogLevel, std::string> chosenLogLevel(
    const HostOptions& options, const std::function<const char*(const char*)>& environment);

// Whether a display is there to open a window on (DISPLAY or
// WAYLAND_DISPLAY set and not empty); `environment` reads a variable.
bool displayAvailable(const std::function<const char*(const char*)>& environment);

}  // namespace window
