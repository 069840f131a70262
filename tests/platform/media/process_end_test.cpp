// The end of the process: no thread of ours is left running when main
// returns. A serial queue kept for the process hands a shared media worker
// a job that reads metadata keys until work on the main queue has run; a
// timer waits far ahead on the real clock. Stopping the threads runs the
// work in hand (the main queue's too), and then the process holds its main
// thread alone, so the statics go with nothing left to read them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"
#include "platform/media/metadata.h"
#include "platform/media/worker.h"

namespace {

std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Exit codes of the child, each naming what went wrong.
enum Outcome { allEnded = 0, stillRunning = 10, workLost = 11, postedLaterRan = 12, syncNotRun = 13, threadsLeft = 14 };

[[noreturn]] void endTheProcessWithWorkInHand() {
    auto* kept = new dispatch::Queue("kept for the process");
    static std::atomic<bool> mainRan{false}, readerDone{false}, handedBack{false}, laterRan{false};
    kept->asyncAfter(1000, [] { laterRan = true; });  // the clock's thread waits for it
    kept->async([kept] {
        media::Worker::shared("metadata reader").post([kept] {
            // Reads until the main queue's work has run, which only the
            // end's wait for the threads runs here.
            while (!mainRan) (void)media::commonKeyForKey("com.apple.quicktime.location.ISO6709");
            readerDone = true;
            kept->async([] { handedBack = true; });
        });
        dispatch::Queue::main().async([] { mainRan = true; });
    });
    if (!dispatch::stopThreadsForProcessEnd(60)) std::_Exit(stillRunning);
    if (!readerDone || !handedBack) std::_Exit(workLost);
    bool ran = false;
    kept->async([&ran] { ran = true; });
    kept->sync([&ran] { ran = !ran; });  // runs on the caller: the queue's thread has ended
    if (laterRan) std::_Exit(postedLaterRan);
    if (!ran) std::_Exit(syncNotRun);
    if (threadsOfThisProcess() != 1) std::_Exit(threadsLeft);
    std::exit(allEnded);  // the statics go now
}

TEST(ProcessEnd, NoThreadOfOursRunsOnOnceTheWorkInHandHasRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endTheProcessWithWorkInHand(), testing::ExitedWithCode(allEnded), "");
}

}  // namespace
