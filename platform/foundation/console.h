// The console: one logger for the program's lines, with levels.
//
// error and warning go to standard error, info and debug to standard output;
// a line shows when its level is the one chosen (info unless told) or more
// severe. The diagnostic lines ("label: value", a screen's or a frame's
// state) are debug; what a person running the program wants to read (a
// run's screenshots, the files it added, its recordings' frame counts) is
// info. Output is buffered: lines are not flushed one by one, but standard
// output is flushed before a line goes to standard error so the two keep
// their order when joined. Tests capture the lines of every level and
// assert them exactly; per-frame lines can be quietened (benchmarks).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

enum class LogLevel { error, warning, info, debug };

// The level shown, and every more severe one. Safe from any thread.
void setLogLevel(LogLevel level);
LogLevel logLevel();
// "error", "warning", "info" or "debug"; none for anything else.
std::optional<LogLevel> parseLogLevel(std::string_view name);

// Writes one line (no trailing newline needed) at `level`. Safe from any thread.
void log(LogLevel level, std::string_view line);
inline void error(std::string_view line) { log(LogLevel::error, line); }
inline void warning(std::string_view line) { log(LogLevel::warning, line); }
inline void info(std::string_view line) { log(LogLevel::info, line); }
inline void debug(std::string_view line) { log(LogLevel::debug, line); }
// A diagnostic line: debug.
inline void print(std::string_view line) { debug(line); }

// Writes out what is buffered (before the program hands its streams on).
void flushConsole();

// Where lines go (standard output and error unless told): tests read them back.
void setConsoleStreams(std::FILE* out, std::FILE* err);

// A copy of the console at its own level, every stream's lines in order in
// `file` (none when null): a run shown at debug keeps what a person would
// have read at info. The caller owns the file and closes it after the last
// line.
void setConsoleCopy(std::FILE* file, LogLevel level);

// While quiet, lines are dropped (captures still see them).
void setConsoleQuiet(bool quiet);

// Collects every line logged while it lives, at every level, from any
// thread; while one lives nothing reaches the streams. Captures nest; each
// sees the lines logged during its own life.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;
    std::size_t count(std::string_view line) const;
    void clear();

    struct State;

private:
    State* state_;
};

}  // namespace foundation
