/*
 * Hands a logged line to the live captures first and, when there are none and the console is not
 * quiet, to the copy file and one of two output streams. Captures take all levels, the copy
 * compares with copyLevel, the streams with the shown level. One mutex guards the captures, the
 * stream pointers and the writes, so lines from several threads do not mix; quiet and shown are
 * atomics, set without it.
 */
#include "platform/foundation/console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace foundation {

struct ConsoleCapture::State {
    std::vector<std::string> lines;
};

namespace {
std::mutex consoleMutex;
// Built on the first call, so a capture made during static initialisation still finds a live list.
// Use it with consoleMutex held.
std::vector<ConsoleCapture::State*>& captures() {
    static std::vector<ConsoleCapture::State*> list;
    return list;
}
std::atomic<bool> quiet{false};
std::atomic<LogLevel> shown{LogLevel::info};
std::FILE* outStream = nullptr;  // under consoleMutex; null: stdout
std::FILE* errStream = nullptr;  // null: stderr
std::FILE* copyStream = nullptr;  // none when null
LogLevel copyLevel = LogLevel::info;
}  // namespace

void setLogLevel(LogLevel level) { shown = level; }

LogLevel logLevel() { return shown; }

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    if (name == "error") return LogLevel::error;
    if (name == "warning") return LogLevel::warning;
    if (name == "info") return LogLevel::info;
    if (name == "debug") return LogLevel::debug;
    return std::nullopt;
}

void log(LogLevel level, std::string_view line) {
    std::lock_guard lock(consoleMutex);
    for (auto* state : captures()) state->lines.emplace_back(line);
    if (quiet || !captures().empty()) return;
    // Tested before the shown level, so the copy can hold lines the streams leave out.
    if (copyStream && level <= copyLevel) {
        std::fwrite(line.data(), 1, line.size(), copyStream);
        std::fputc('\n', copyStream);
    }
    // A larger value is less severe: debug (3) is dropped when info (2) is shown.
    if (level > shown.load()) return;
    std::FILE* out = outStream ? outStream : stdout;
    std::FILE* stream = out;
    if (level <= LogLevel::warning) {
        std::fflush(out);  // what came before stays before when the streams are joined
        stream = errStream ? errStream : stderr;
    }
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

void flushConsole() {
    std::lock_guard lock(consoleMutex);
    std::fflush(outStream ? outStream : stdout);
    std::fflush(errStream ? errStream : stderr);
    if (copyStream) std::fflush(copyStream);
}

void setConsoleStreams(std::FILE* out, std::FILE* err) {
    std::lock_guard lock(consoleMutex);
    outStream = out;
    errStream = err;
}

void setConsoleCopy(std::FILE* file, LogLevel level) {
    std::lock_guard lock(consoleMutex);
    // Flushed while still known here, since flushConsole no longer reaches the old file
    // afterwards; that file must still be open.
    if (copyStream) std::fflush(copyStream);
    copyStream = file;
    copyLevel = level;
}

void setConsoleQuiet(bool q) { quiet = q; }

ConsoleCapture::ConsoleCapture() : state_(new State) {
    std::lock_guard lock(consoleMutex);
    captures().push_back(state_);
}

ConsoleCapture::~ConsoleCapture() {
    {
        // Leaves the list under the lock before the delete, so log never appends to a freed state.
        std::lock_guard lock(consoleMutex);
        std::erase(captures(), state_);
    }
    delete state_;
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(consoleMutex);
    return state_->lines;
}

// Takes no lock itself: count locks the mutex, which is not recursive.
bool ConsoleCapture::contains(std::string_view line) const { return count(line) > 0; }

std::size_t ConsoleCapture::count(std::string_view line) const {
    std::lock_guard lock(consoleMutex);
    return static_cast<std::size_t>(std::count(state_->lines.begin(), state_->lines.end(), line));
}

void ConsoleCapture::clear() {
    std::lock_guard lock(consoleMutex);
    state_->lines.clear();
}

}  // namespace foundation
