/*
 * Turns a ProgramLaunch into one shell command, runs it to its end and reads back what it wrote.
 * The output goes through a file instead of a pipe, so it is still on disk after the run.
 * outputLines splits such text for tests that look at single lines.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "platform/foundation/data.h"

namespace testsupport {

namespace {
// The program under test is built like the tests: with the sanitizers it
// runs several times slower, and its time limit grows to match.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 6;
#else
constexpr int kSlowdown = 1;
#endif
}  // namespace

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ProgramRun runProgram(const ProgramLaunch& launch) {
    // The redirection is opened after the cd, but the file is read back from the test's own
    // working folder, so the output path has to be absolute. The prefix goes in unquoted for the
    // shell to split into words, and must bring its own trailing space.
    std::string command = "cd " + quoted(launch.folder.string()) +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY -u QUORIN_LOG QUORIN_DATA_DIR=" +
                          quoted(launch.data.string()) +
                          (launch.logLevel.empty() ? std::string() : " QUORIN_LOG=" + quoted(launch.logLevel)) +
                          " timeout " + std::to_string(launch.timeoutSeconds * kSlowdown) + " " + launch.prefix +
                          quoted(launch.program.string());
    for (const auto& a : launch.args) command += " " + quoted(a);
    command += " > " + quoted(launch.output.string()) + " 2>&1";
    ProgramRun run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (auto text = foundation::readFile(launch.output)) run.output.assign(text->begin(), text->end());
    return run;
}

// A final line end adds no empty line, while an empty line in the middle is kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> outputLines(const std::string& output) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        out.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace testsupport
