// The command line and the script format of the host.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/host_options.h"
#include "platform/window/script.h"

namespace {

using window::HostMode;
using window::ScriptStep;

// Each row goes through the parser alone and is judged only as accepted or as refused with the
// exact message. An accepted row says nothing of the values stored, so those are read field by
// field after the loop.
TEST(HostOptions, ArgumentsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    // The rows pin which options may stand together: --script goes with --window, but not with
    // --frames. They also pin that a value must be used up whole ("5x" is refused although it
    // begins with a number) and that an empty path counts as a missing one.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"--headless", "--script", "s.txt", "--screenshots", "out", "--scale", "0.5"}, ""},
        {{"--window", "--frames", "5"}, ""},
        {{"--window", "--headless"}, "--window and --headless exclude each other"},
        {{"--script"}, "--script needs a path"},
        {{"--frames", "0"}, "--frames needs a whole number of at least 1"},
        {{"--frames", "5x"}, "--frames needs a whole number of at least 1"},
        {{"--scale", "nan"}, "--scale needs a number from 0.1 to 4"},
        {{"--scale", "9"}, "--scale needs a number from 0.1 to 4"},
        {{"--window", "--script", "s.txt"}, ""},
        {{"--script", "s.txt", "--frames", "5"}, "--frames and --script exclude each other"},
        {{"--fullscreen"}, "unknown argument: --fullscreen"},
        {{"--open", "EditView"}, ""},
        {{"--open"}, "--open needs a screen's class name (letters and digits)"},
        {{"--open", "../EditView"}, "--open needs a screen's class name (letters and digits)"},
        {{"--log-level", "debug"}, ""},
        {{"--log-level", "loud"}, "--log-level needs error, warning, info or debug"},
        {{"--log-level"}, "--log-level needs error, warning, info or debug"},
        {{"--log-level", "debug", "--log-file", "console.txt"}, ""},
        {{"--log-file"}, "--log-file needs a path"},
        {{"--log-file", ""}, "--log-file needs a path"},
    };
    for (const auto& c : cases) {
        // Only the first argument labels a failure, so rows that begin alike share a label and are
        // told apart by the message compared.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        auto parsed = window::parseHostOptions(c.args);
        if (c.error.empty()) {
            EXPECT_TRUE(parsed);
        }
        else {
            // ASSERT leaves the test here, before error() is asked of a result that holds a value;
            // the rows after it are then not run.
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
    // The same arguments as the second row of the table, this time kept to look at what was
    // stored.
    auto full = window::parseHostOptions({"--headless", "--script", "s.txt", "--screenshots", "out", "--scale", "0.5"});
    EXPECT_EQ(full->mode, HostMode::headless);
    EXPECT_EQ(*full->script, "s.txt");
    EXPECT_EQ(*full->screenshots, "out");
    // 0.5 has an exact binary form, so plain equality is enough for it.
    EXPECT_EQ(*full->scale, 0.5);
    // The parsed result is a temporary that lives to the end of the whole statement, so reading a
    // field straight out of it is sound.
    EXPECT_EQ(*window::parseHostOptions({"--window", "--frames", "5"})->frames, 5);
    EXPECT_EQ(*window::parseHostOptions({"--open", "EditView"})->open, "EditView");
    EXPECT_EQ(*window::parseHostOptions({"--log-file", "console.txt"})->logFile, "console.txt");
}

// --log-level over QUORIN_LOG over info; a QUORIN_LOG that names no level is
// said, not taken for a default.
TEST(HostOptions, LogLevelFromTheCommandLineThenTheEnvironment) {
    using foundation::LogLevel;
    struct Case {
        std::vector<std::string> args;
        const char* env;  // QUORIN_LOG, or none
        std::optional<LogLevel> level;  // none: an error
    };
    // Unset and empty both fall through to info. In the sixth row the variable holds a bad name
    // but the command line gives a level, so the bad name raises no error; only the last row,
    // where nothing overrides it, fails.
    const std::vector<Case> cases = {
        {{}, nullptr, LogLevel::info},
        {{}, "", LogLevel::info},
        {{}, "debug", LogLevel::debug},
        {{}, "warning", LogLevel::warning},
        {{"--log-level", "error"}, "debug", LogLevel::error},
        {{"--log-level", "debug"}, "chatty", LogLevel::debug},
        {{}, "chatty", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        auto options = window::parseHostOptions(c.args);
        // The arguments parse in each row; the one error expected here comes from choosing the
        // level, not from the parser.
        ASSERT_TRUE(options);
        // The environment is handed in as a function, so the row's value is used and the real
        // environment of the test process plays no part. Names other than QUORIN_LOG read as
        // unset.
        auto level = window::chosenLogLevel(*options, [&](const char* name) -> const char* {
            return std::string(name) == "QUORIN_LOG" ? c.env : nullptr;
        });
        if (c.level) {
            ASSERT_TRUE(level);
            EXPECT_EQ(*level, *c.level);
        } else {
            ASSERT_FALSE(level);
            // The message can be written out in full because "chatty" without --log-level is the
            // one row that has no level.
            EXPECT_EQ(level.error(), "QUORIN_LOG needs error, warning, info or debug, not \"chatty\"");
        }
    }
}

// The help names every option the parser takes.
TEST(HostOptions, TheUsageNamesEveryOption) {
    // The list is kept by hand, so a new option is checked once it is added here. Its last two
    // words are script steps, which the help has to mention as well.
    for (const char* option : {"--window", "--headless", "--script", "--screenshots", "--frames", "--scale", "--open",
                               "--log-level", "--help", "QUORIN_LOG", "waitfor", "turn"})
        EXPECT_NE(std::string(window::hostUsage).find(option), std::string::npos) << option;
}

TEST(HostOptions, DisplayFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        bool display;
    };
    // Either variable is enough by itself, but it has to hold something: an empty DISPLAY counts
    // the same as none.
    const std::vector<Case> cases = {
        {{}, false}, {{{"DISPLAY", ":0"}}, true}, {{{"WAYLAND_DISPLAY", "wayland-0"}}, true}, {{{"DISPLAY", ""}}, false}};
    for (const auto& c : cases) {
        // The pointer returned points into the row's own map, which outlives the call; a missing
        // name gives null, as getenv does.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(window::displayAvailable(lookup), c.display);
    }
}

TEST(Script, StepsOfAScript) {
    // The last line has no newline at its end and still has to give a step.
    auto steps = window::parseScript(
        "# open the settings\n"
        "tap 215 800\n"
        "\n"
        "drag 10 20 300 20   # a swipe\n"
        "drag 0 0 0 100 1.5\n"
        "wait 0.25\n"
        "key volume-up\n"
        "key volume-down\n"
        "screenshot after-swipe_2\n"
        "pinch 100 200 0.5\n"
        "tilt 0.1 -0.9 8\n"
        "thermal serious\n"
        "tap shutterButton\n"
        "watch shutterAction 1\n"
        "watch activateWatchView true\n"
        "watch isoValue 100.5\n"
        "waitfor exposure.saveButton\n"
        "waitfor saveButton 120\n"
        "turn -12.5");
    ASSERT_TRUE(steps) << steps.error();
    // Nineteen lines less one comment and one blank line make 17 steps. ASSERT, because the
    // indexes below reach up to 16.
    ASSERT_EQ(steps->size(), 17u);
    const auto& s = *steps;
    EXPECT_EQ(s[0].kind, ScriptStep::Kind::tap);
    EXPECT_EQ(s[0].from, (ui::Point{215, 800}));
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].kind, ScriptStep::Kind::drag);
    EXPECT_EQ(s[1].to, (ui::Point{300, 20}));
    // No time was given, so the drag takes the default of 0.3 s; the remark after # is cut off and
    // not read as the seconds.
    EXPECT_EQ(s[1].seconds, 0.3);
    EXPECT_EQ(s[2].seconds, 1.5);
    EXPECT_EQ(s[3].kind, ScriptStep::Kind::wait);
    EXPECT_EQ(s[3].seconds, 0.25);
    EXPECT_EQ(s[4].button, ui::HardwareButton::volumeUp);
    EXPECT_EQ(s[5].button, ui::HardwareButton::volumeDown);
    EXPECT_EQ(s[6].kind, ScriptStep::Kind::screenshot);
    EXPECT_EQ(s[6].name, "after-swipe_2");
    EXPECT_EQ(s[6].line, 9);
    EXPECT_EQ(s[7].kind, ScriptStep::Kind::pinch);
    EXPECT_EQ(s[7].from, (ui::Point{100, 200}));
    EXPECT_EQ(s[7].scale, 0.5);
    EXPECT_EQ(s[8].kind, ScriptStep::Kind::tilt);
    // Compared exactly: the text has to be read to the same double as the literal in the code,
    // with no detour through a float.
    EXPECT_EQ(s[8].gravity[0], 0.1);
    EXPECT_EQ(s[8].gravity[1], -0.9);
    // 8 is the top of the range a tilt accepts, and the end itself is allowed.
    EXPECT_EQ(s[8].gravity[2], 8);
    EXPECT_EQ(s[9].kind, ScriptStep::Kind::thermal);
    EXPECT_EQ(s[9].thermal, foundation::ThermalState::serious);
    EXPECT_EQ(s[10].kind, ScriptStep::Kind::tap);
    // The kind stays tap whether a point or a name was given; a name that is not empty is what
    // marks the second form.
    EXPECT_EQ(s[10].name, "shutterButton");
    EXPECT_EQ(s[0].name, "") << "a tap at a point names no control";
    // A watch value keeps its kind: an integer, a Boolean, a real.
    EXPECT_EQ(s[11].kind, ScriptStep::Kind::watch);
    EXPECT_EQ(s[11].name, "shutterAction");
    // The expected value is built as the field's own type, which makes the kind part of the
    // comparison as well as the number.
    EXPECT_EQ(s[11].watchValue, (decltype(s[11].watchValue){std::int64_t{1}}));
    EXPECT_EQ(s[12].watchValue, (decltype(s[12].watchValue){true}));
    EXPECT_EQ(s[13].watchValue, (decltype(s[13].watchValue){100.5}));
    EXPECT_EQ(s[14].kind, ScriptStep::Kind::waitFor);
    EXPECT_EQ(s[14].name, "exposure.saveButton");
    EXPECT_EQ(s[14].seconds, 60) << "a minute unless said";
    EXPECT_EQ(s[15].seconds, 120);
    EXPECT_EQ(s[16].kind, ScriptStep::Kind::turn);
    EXPECT_EQ(s[16].heading, -12.5);
}

TEST(Script, BadLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Two sorts of refusal are kept apart. Text that is no finite number gets the usage message
    // ("wait inf"), while a number outside the range gets the range message ("wait 1e9"). The
    // ranges differ at zero: wait accepts it, waitfor does not.
    const std::vector<Case> cases = {
        {"tap 1", "line 1: tap needs X Y or a control's NAME"},
        {"wait 1\ntap one two", "line 2: tap needs X Y or a control's NAME"},
        {"tap ../button", "line 1: tap needs X Y or a control's NAME"},
        {"tap _hidden", "line 1: tap needs X Y or a control's NAME"},
        {"wait -1", "line 1: wait takes 0 to 600 seconds"},
        {"wait 1e9", "line 1: wait takes 0 to 600 seconds"},
        {"wait inf", "line 1: wait needs SECONDS"},
        {"drag 0 0 1", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS]"},
        {"key power", "line 1: unknown key power"},
        {"screenshot ../escape", "line 1: screenshot needs a NAME of letters, digits, '-', '_' and '.'"},
        {"screenshot .hidden", "line 1: screenshot needs a NAME of letters, digits, '-', '_' and '.'"},
        {"screenshot a/b", "line 1: screenshot needs a NAME of letters, digits, '-', '_' and '.'"},
        {"\n\npinch 1 2", "line 3: pinch needs X Y SCALE"},
        {"pinch 1 2 0", "line 1: pinch scales 0.01 to 100 times"},
        {"pinch 1 2 101", "line 1: pinch scales 0.01 to 100 times"},
        {"pinch 1 2 nan", "line 1: pinch needs X Y SCALE"},
        {"tilt 0 -1", "line 1: tilt needs AX AY AZ"},
        {"tilt 0 -9 0", "line 1: tilt takes -8 to 8 g on each axis"},
        {"turn", "line 1: turn needs DEGREES"},
        {"turn left", "line 1: turn needs DEGREES"},
        {"turn 46", "line 1: turn takes -45 to 45 degrees"},
        {"thermal", "line 1: thermal needs nominal, fair, serious or critical"},
        {"thermal hot", "line 1: unknown thermal state hot"},
        {"watch shutterAction", "line 1: watch needs KEY VALUE"},
        {"watch isoValue high", "line 1: watch takes true, false or a number"},
        {"watch isoValue nan", "line 1: watch takes true, false or a number"},
        {"waitfor", "line 1: waitfor needs a control's NAME [SECONDS]"},
        {"waitfor 12 5", "line 1: waitfor needs a control's NAME [SECONDS]"},
        {"waitfor okButton soon", "line 1: waitfor needs a control's NAME [SECONDS]"},
        {"waitfor okButton 0", "line 1: waitfor waits more than 0 and at most 600 seconds"},
        {"waitfor okButton 601", "line 1: waitfor waits more than 0 and at most 600 seconds"},
        {"spin 1", "line 1: unknown step spin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = window::parseScript(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.error);
    }
    // An empty script is no error: it parses to a list without steps.
    EXPECT_TRUE(window::parseScript("")->empty());
}

}  // namespace
