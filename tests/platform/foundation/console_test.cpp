// The logger's levels: which lines reach which stream at each level, in
// order, and that captures see every level whatever is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/foundation/console.h"

namespace {

using foundation::LogLevel;

// Flushes and rewinds first, because a C stream that was written to must be flushed or
// repositioned before it is read. The file stays open, and closing it is left to the caller.
std::string readBack(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    return text;
}

// One line at each level, logged with the streams pointed at temporary files.
struct Logged {
    std::string out, err;
};

// Points the logger at two temporary files, logs one line per level, then undoes both settings
// before reading the files back. The texts are copied into the result, so the files can be closed
// before it returns.
Logged logOneOfEach(LogLevel shown) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The level is shared by the whole process, so it is saved here and put back below; the test
    // of the default level would otherwise see whatever was set last.
    const auto before = foundation::logLevel();
    foundation::setConsoleStreams(out, err);
    foundation::setLogLevel(shown);
    foundation::debug("configShutterSpeed 0.01");
    foundation::info("Screenshot: a.png");
    foundation::warning("slow");
    foundation::error("Cannot open a window");
    // The logger must let go of the temporary files before they are closed, or a later line would
    // be written to a closed stream.
    foundation::setConsoleStreams(nullptr, nullptr);
    foundation::setLogLevel(before);
    Logged logged{readBack(out), readBack(err)};
    std::fclose(out);
    std::fclose(err);
    return logged;
}

TEST(Console, EachLevelShowsItselfAndTheMoreSevereOnTheirStreams) {
    struct Case {
        LogLevel shown;
        const char* out;
        const char* err;
    };
    // Debug and info lines belong to the first stream, warnings and errors to the second. At
    // warning, for example, the first stays empty and the second holds two lines.
    const Case cases[] = {
        {LogLevel::error, "", "Cannot open a window\n"},
        {LogLevel::warning, "", "slow\nCannot open a window\n"},
        {LogLevel::info, "Screenshot: a.png\n", "slow\nCannot open a window\n"},
        {LogLevel::debug, "configShutterSpeed 0.01\nScreenshot: a.png\n", "slow\nCannot open a window\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shown));
        auto logged = logOneOfEach(c.shown);
        EXPECT_EQ(logged.out, c.out);
        EXPECT_EQ(logged.err, c.err);
    }
}

TEST(Console, TheDefaultLevelIsInfoAndNamesReadBack) {
    EXPECT_EQ(foundation::logLevel(), LogLevel::info);
    EXPECT_EQ(foundation::parseLogLevel("error"), LogLevel::error);
    EXPECT_EQ(foundation::parseLogLevel("warning"), LogLevel::warning);
    EXPECT_EQ(foundation::parseLogLevel("info"), LogLevel::info);
    EXPECT_EQ(foundation::parseLogLevel("debug"), LogLevel::debug);
    // Names match exactly: a capital letter, a trailing space, an unknown word or empty text gives
    // no level.
    for (const char* wrong : {"", "Debug", "verbose", "info "}) EXPECT_FALSE(foundation::parseLogLevel(wrong)) << wrong;
}

TEST(Console, CapturesSeeEveryLevelWhateverIsShown) {
    const auto before = foundation::logLevel();
    foundation::setLogLevel(LogLevel::error);
    foundation::ConsoleCapture console;
    foundation::debug("num : 3");
    foundation::info("Added to the library:");
    foundation::setLogLevel(before);
    // Both lines are below the level set, error, and are captured all the same. Captured lines
    // carry no line break, unlike the text written to the streams.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"num : 3", "Added to the library:"}));
}

// A run shown at debug keeps, in its copy, what info would have shown: both
// streams' lines in the order they were logged, the diagnostic ones left out.
TEST(Console, TheCopyKeepsItsOwnLevelWhateverIsShown) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* copy = std::tmpfile();
    const auto before = foundation::logLevel();
    foundation::setConsoleStreams(out, err);
    foundation::setLogLevel(LogLevel::debug);
    // The copy's level is separate from the shown one: with debug shown and info copied, the first
    // line below reaches the output stream but not the copy.
    foundation::setConsoleCopy(copy, LogLevel::info);
    foundation::debug("configShutterSpeed 0.01");
    foundation::info("Screenshot: a.png");
    foundation::warning("slow");
    foundation::info("Recorded 60 frames, 0 dropped");
    // Detaching the copy ends it at this point, so the next line appears in the output stream
    // alone.
    foundation::setConsoleCopy(nullptr, LogLevel::info);
    foundation::info("after the copy");
    foundation::setConsoleStreams(nullptr, nullptr);
    foundation::setLogLevel(before);
    EXPECT_EQ(readBack(copy), "Screenshot: a.png\nslow\nRecorded 60 frames, 0 dropped\n");
    EXPECT_EQ(readBack(out), "configShutterSpeed 0.01\nScreenshot: a.png\nRecorded 60 frames, 0 dropped\nafter the copy\n");
    for (auto* file : {out, err, copy}) std::fclose(file);
}

}  // namespace
