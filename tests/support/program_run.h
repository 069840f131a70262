// Runs the quorin program from a test as a person would from a shell: in
// a folder, on a data folder of its own, with no display unless the
// command puts one in front.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// `s` in single quotes for the shell, its own quotes escaped.
std::string quoted(const std::string& s);

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit (a signal)
    std::string output;  // standard output and error together
};

// The limit of a road played by the program, which only ends a hung play: a
// loaded machine runs the road many times slower than its few minutes of
// work (tests/app/road/CMakeLists.txt gives the suite's own plays the same).
inline constexpr int kRoadPlayLimitSeconds = 1800;

struct ProgramLaunch {
    std::filesystem::path program;
    std::filesystem::path folder;  // the working folder
    std::filesystem::path data;    // QUORIN_DATA_DIR
    std::vector<std::string> args;
    std::filesystem::path output;  // where its output is kept
    int timeoutSeconds = 120;
    std::string prefix;  // a runner in front of the program (a virtual display's)
    // The console's level (QUORIN_LOG): tests read the program's diagnostic
    // lines, so debug unless told; empty leaves the program's own default.
    std::string logLevel = "debug";
};

// The program inherits the test's environment (the leak checker's
// suppressions with it) but no display.
ProgramRun runProgram(const ProgramLaunch& launch);

// A program's output line by line, without the line ends.
std::vector<std::string> outputLines(const std::string& output);

}  // namespace testsupport
