/*
 * Turns the program's arguments into a HostOptions, then settles the console level and whether a
 * display exists. Arguments are read left to right in one pass, and the first bad one ends it with
 * an error text for the caller to show; nothing is printed here. parseHostOptions never looks at
 * the environment. chosenLogLevel does so afterwards, with the parsed options in hand, and like
 * displayAvailable it reads variables through a function the caller passes in.
 */
#include "platform/window/host_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace window {

// The literals join into one string. Option names and defaults are written out by hand here, so a
// change in parseHostOptions or chosenLogLevel needs the same change in this text.
const char* const hostUsage =
    "usage: quorin [--window | --headless] [--script FILE] [--screenshots DIR] [--frames N] [--scale S]\n"
    "              [--open NAME] [--log-level LEVEL] [--log-file FILE] [--help]\n"
    "  --window        show the application in a window (the default when a display exists)\n"
    "  --headless      run without a window on a manual clock (the default without a display)\n"
    "  --script FILE   play FILE on the script's clock, then end; one step a line:\n"
    "                  tap X Y | tap NAME / drag X1 Y1 X2 Y2 [SECONDS] / wait SECONDS /\n"
    "                  waitfor NAME [SECONDS] / key volume-up|volume-down / pinch X Y SCALE /\n"
    "                  tilt AX AY AZ / turn DEGREES / thermal nominal|fair|serious|critical /\n"
    "                  watch KEY VALUE / screenshot NAME; in the window when one opens, each frame\n"
    "                  shown. A scripted run records every frame of its movies.\n"
    "  --screenshots DIR  folder for the screenshots (a script's NAME.png; else headless root.png,\n"
    "                  window window.png on closing)\n"
    "  --frames N      window without a script: close after N frames\n"
    "  --scale S       pixels per point of the window and of the screenshots\n"
    "  --open NAME     present the screen of class NAME over the first screen (letters and digits)\n"
    "  --log-level LEVEL  error, warning, info (the default) or debug: the console shows lines of\n"
    "                  LEVEL and more severe ones; errors and warnings go to standard error\n"
    "  --log-file FILE also write the console at the default level (info) to FILE, whatever\n"
    "                  --log-level shows\n"
    "  --help, -h      print this text\n"
    "environment:\n"
    "  QUORIN_LOG      the console's level when --log-level is not given\n"
    "  QUORIN_DATA_DIR the data folder (settings, documents, the photo library)\n"
    "  QUORIN_DEVICE   the simulated phone, by its name or machine identifier";

namespace {

// Reads the whole text as a T or gives nothing. from_chars skips no leading blanks and takes no
// plus sign, so " 5" and "+5" fail, as do empty text and a value too large for T.
template <class T>
std::optional<T> number(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: for an int, "2.5" stops at the point with 2 read
    // and is turned down rather than cut short.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

foundation::Expected<HostOptions, std::string> parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    auto fail = [](std::string message) { return foundation::unexpected(std::move(message)); };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the next argument and moves i onto it, so the loop's own ++i then steps past it.
        // Call it once per option. The argument is taken as it stands, even when it begins with
        // dashes. `a` still refers to the option itself, which the error texts rely on.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--window" || a == "--headless") {
            HostMode mode = a == "--window" ? HostMode::window : HostMode::headless;
            // Repeating the same flag is fine; only the opposite one after it is refused, in
            // either order.
            if (options.mode != HostMode::automatic && options.mode != mode)
                return fail("--window and --headless exclude each other");
            options.mode = mode;
        } else if (a == "--script" || a == "--screenshots" || a == "--log-file") {
            auto v = value();
            if (!v || v->empty()) return fail(a + " needs a path");
            // All three members have the same type, so the conditional yields a reference and the
            // assignment below lands in `options` itself. A repeated option overwrites the earlier
            // path.
            auto& path = a == "--script" ? options.script : a == "--screenshots" ? options.screenshots : options.logFile;
            path = std::filesystem::path(*v);
        } else if (a == "--frames") {
            auto v = value();
            // A missing value and an unreadable one both end up as nullopt, so one message covers
            // both.
            auto n = v ? number<int>(*v) : std::nullopt;
            if (!n || *n < 1) return fail("--frames needs a whole number of at least 1");
            options.frames = *n;
        } else if (a == "--scale") {
            auto v = value();
            auto s = v ? number<double>(*v) : std::nullopt;
            // from_chars reads "nan" and "inf" as doubles. NaN compares false with both limits and
            // would pass the range check alone, hence isfinite. Both 0.1 and 4 are accepted.
            if (!s || !std::isfinite(*s) || *s < 0.1 || *s > 4) return fail("--scale needs a number from 0.1 to 4");
            options.scale = *s;
        } else if (a == "--open") {
            auto v = value();
            // The tests run in order, so *v is read only when there is a value. The cast to
            // unsigned char is needed because isalnum is undefined for negative char values, which
            // bytes above 127 can be.
            const bool plain = v && !v->empty() && v->size() <= 64 &&
                               std::all_of(v->begin(), v->end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            if (!plain) return fail("--open needs a screen's class name (letters and digits)");
            options.open = *v;
        } else if (a == "--log-level") {
            auto v = value();
            auto level = v ? foundation::parseLogLevel(*v) : std::nullopt;
            if (!level) return fail("--log-level needs error, warning, info or debug");
            options.logLevel = *level;
        } else {
            // Options are matched as whole words, so "--frames=5" ends up here; the value has to
            // be a separate argument.
            return fail("unknown argument: " + a);
        }
    }
    // A script ends the program itself.
    if (options.frames && options.script) return fail("--frames and --script exclude each other");
    return options;
}

foundation::Expected<foundation::LogLevel, std::string> chosenLogLevel(
    const HostOptions& options, const std::function<const char*(const char*)>& environment) {
    // The option wins before the variable is read, so an unreadable QUORIN_LOG causes no error
    // when --log-level is given.
    if (options.logLevel) return *options.logLevel;
    const char* v = environment("QUORIN_LOG");
    // An empty variable counts as unset; only a non-empty text that cannot be read is an error.
    if (!v || !*v) return foundation::LogLevel::info;
    if (auto level = foundation::parseLogLevel(v)) return *level;
    return foundation::unexpected("QUORIN_LOG needs error, warning, info or debug, not \"" + std::string(v) + "\"");
}

// Looks at the variables alone and opens no connection, so true does not promise that a window can
// be opened.
bool displayAvailable(const std::function<const char*(const char*)>& environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = environment(name);
        if (v && *v) return true;
    }
    return false;
}

}  // namespace window
