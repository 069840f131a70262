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
std::vector<ConsoleCapture::State*>& captures() {
    static std::vector<ConsoleCapture::State*> list;
    return list;
}
std::atomic<bool> quiet{false};
}  // namespace

void print(std::string_view line) {
    std::lock_guard lock(consoleMutex);
    for (auto* state : captures()) state->lines.emplace_back(line);
    if (!quiet && captures().empty()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void setConsoleQuiet(bool q) { quiet = q; }

ConsoleCapture::ConsoleCapture() : state_(new State) {
    std::lock_guard lock(consoleMutex);
    captures().push_back(state_);
}

ConsoleCapture::~ConsoleCapture() {
    {
        std::lock_guard lock(consoleMutex);
        std::erase(captures(), state_);
    }
    delete state_;
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(consoleMutex);
    return state_->lines;
}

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
