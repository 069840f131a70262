// The threads of the downloads end with the process: its end waits for a
// download under way and joins its thread, so that none runs on past main,
// not even its last steps after its work (the thread's own values going as
// it ends), and no download starts once the end has begun.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"
#include "platform/photos/work_pool.h"

namespace {

std::size_t threadsOfThisDownloadingProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Exit codes of the child, each naming what went wrong.
enum DownloadEnd { downloadsEnded = 0, downloadStillRunning = 10, downloadLost = 11, threadLeft = 14, startedLate = 15 };

std::atomic<bool> mainQueueRan{false}, downloadDone{false}, lateDownloadRan{false};

// A value of the download's thread whose end takes a while: it goes as the
// thread ends, after the download's work has run.
struct SlowToGo {
    ~SlowToGo() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};

[[noreturn]] void endTheProcessWithADownloadUnderWay() {
    photos::detail::submitDownloadWork([] {
        thread_local SlowToGo slow;
        (void)&slow;
        // Downloads until the main queue's work has run, which only the
        // end's wait for the threads runs here.
        while (!mainQueueRan) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        downloadDone = true;
    });
    dispatch::Queue::main().async([] { mainQueueRan = true; });
    if (!dispatch::stopThreadsForProcessEnd(60)) std::_Exit(downloadStillRunning);
    if (!downloadDone) std::_Exit(downloadLost);
    if (threadsOfThisDownloadingProcess() != 1) std::_Exit(threadLeft);
    photos::detail::submitDownloadWork([] { lateDownloadRan = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (lateDownloadRan || threadsOfThisDownloadingProcess() != 1) std::_Exit(startedLate);
    std::exit(downloadsEnded);  // the statics go now
}

TEST(DownloadThreads, TheProcessEndJoinsTheThreadOfADownloadUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endTheProcessWithADownloadUnderWay(), testing::ExitedWithCode(downloadsEnded), "");
}

}  // namespace
