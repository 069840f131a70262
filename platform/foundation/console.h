// The console: one sink for the program's diagnostic lines ("label: value").
// Standard output in the application; tests capture the lines and assert
// them exactly. Per-frame lines can be quietened (benchmarks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Writes one line (no trailing newline needed). Safe from any thread.
void print(std::string_view line);

// While quiet, lines are dropped (captures still see them).
void setConsoleQuiet(bool quiet);

// Collects every line printed while it lives (from any thread). Captures
// nest; each sees the lines printed during its own life.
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
