#include "platform/dispatch/process_end.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/queue.h"

namespace dispatch {

namespace {

std::mutex registeredMutex;
std::vector<ThreadsAtProcessEnd>& registered() {
    static auto* all = new std::vector<ThreadsAtProcessEnd>();  // read at the very end: never destroyed
    return *all;
}

// Runs main-queue work until `done` or the deadline; true when done.
bool drainMainUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const bool ran = drainMain() > 0;
        if (!ran && done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

void atProcessEnd(ThreadsAtProcessEnd threads) {
    std::lock_guard lock(registeredMutex);
    registered().push_back(std::move(threads));
}

bool stopThreadsForProcessEnd(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // Read afresh each time: work running meanwhile may make the first of a
    // kind (a worker's first job).
    auto all = [] {
        std::lock_guard lock(registeredMutex);
        return registered();
    };
    // Quiet first: what one thread hands another still finds it taking work.
    // Quiet twice running, as work handed over between two looks shows at
    // the second. Past half the time the threads are stopped all the same,
    // and the work in hand then still runs before each one ends.
    const auto quietDeadline = std::chrono::steady_clock::now() + (deadline - std::chrono::steady_clock::now()) / 2;
    int quietLooks = 0;
    drainMainUntil(
        [&] {
            bool idle = true;
            for (const auto& threads : all())
                if (threads.idle && !threads.idle()) idle = false;
            quietLooks = idle ? quietLooks + 1 : 0;
            return quietLooks >= 2;
        },
        quietDeadline);
    std::size_t stopped = 0;
    return drainMainUntil(
        [&] {
            const auto now = all();
            for (; stopped < now.size(); ++stopped) now[stopped].stop();
            bool ended = true;
            for (const auto& threads : now) ended = threads.ended() && ended;
            return ended;
        },
        deadline);
}

}  // namespace dispatch
