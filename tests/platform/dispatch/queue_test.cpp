#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"
#include "tests/support/hang_guard.h"
#include "tests/support/shown_console.h"

namespace {

TEST(Queue, RunsWorkInOrderOnItsOwnThread) {
    dispatch::Queue queue("VideoDataQueue");
    EXPECT_EQ(queue.label(), "VideoDataQueue");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    bool onQueue = false;
    queue.sync([&] { onQueue = queue.isCurrent() && !dispatch::isMainThread(); });
    EXPECT_TRUE(onQueue);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(Queue, SyncFromItsOwnQueueRunsAtOnce) {
    dispatch::Queue queue("session queue");
    int value = 0;
    queue.sync([&] { queue.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(Queue, MainQueueWorkWaitsForTheDrain) {
    int ran = 0;
    dispatch::Queue::main().async([&] { ++ran; });
    dispatch::Queue::main().async([&] { dispatch::Queue::main().async([&] { ++ran; }); });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(dispatch::drainMain(), 3u);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(dispatch::Queue::main().isCurrent());
}

TEST(Queue, DestructionFinishesQueuedWork) {
    std::atomic<int> ran{0};
    {
        dispatch::Queue queue("photo processing queue");
        for (int i = 0; i < 50; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 50);
}

TEST(NotificationCenter, DeliversByNameAndSenderUntilTheTokenGoes) {
    dispatch::NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> seen;
    auto any = center.addObserver("interrupted", nullptr, nullptr, [&](const dispatch::Notification& n) {
        seen.push_back("any:" + std::any_cast<std::string>(n.userInfo.at("reason")));
    });
    auto fromSender = center.addObserver("interrupted", &sender, nullptr,
                                         [&](const dispatch::Notification&) { seen.push_back("sender"); });
    center.post("interrupted", &sender, {{"reason", std::string("call")}});
    center.post("interrupted", &other, {{"reason", std::string("video")}});
    center.post("ended", &sender);
    EXPECT_EQ(seen, (std::vector<std::string>{"any:call", "sender", "any:video"}));

    seen.clear();
    fromSender.remove();
    { auto moved = std::move(any); }  // the observer goes with its token
    center.post("interrupted", &sender, {{"reason", std::string("call")}});
    EXPECT_TRUE(seen.empty());
}

TEST(NotificationCenter, QueuedDeliveryIsDroppedAfterRemoval) {
    dispatch::NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("n", nullptr, &dispatch::Queue::main(), [&](const dispatch::Notification&) { ++calls; });
    center.post("n");
    token.remove();
    dispatch::drainMain();
    EXPECT_EQ(calls, 0);
    auto again = center.addObserver("n", nullptr, &dispatch::Queue::main(), [&](const dispatch::Notification&) { ++calls; });
    center.post("n");
    EXPECT_EQ(calls, 0);
    dispatch::drainMain();
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// Each step of the manual clock waits for the queue's work, so the test reads
// what the queue did without sleeping or polling.
TEST(Queue, DelayedWorkRunsOnTheQueueOnlyOnceTheClockReachesIt) {
    dispatch::ManualClock clock;
    dispatch::Queue queue("session queue");
    std::vector<std::string> seen;  // written on the queue, read between steps
    bool onQueue = false;
    queue.asyncAfter(2.0, [&] {
        seen.push_back("at 2");
        onQueue = queue.isCurrent() && !dispatch::isMainThread();
    });
    queue.asyncAfter(1.0, [&] { seen.push_back("at 1"); });
    queue.async([&] { seen.push_back("now"); });
    queue.sync([] {});
    EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
    clock.advance(0.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
    clock.advance(0.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "at 1"}));
    clock.advance(1.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "at 1", "at 2"}));
    EXPECT_TRUE(onQueue);
}

TEST(Queue, DelayedWorkForADestroyedQueueNeverRuns) {
    dispatch::ManualClock clock;
    int ran = 0;
    {
        dispatch::Queue queue("short-lived");
        queue.asyncAfter(1.0, [&] { ++ran; });
        EXPECT_EQ(clock.pending(), 1u);
    }
    clock.advance(2.0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(clock.pending(), 0u);
}

// The thread keeps the queue's core: the item that deletes the queue runs to
// its end, and work queued behind it still runs, in order, on that thread.
TEST(Queue, DestroyedFromItsOwnWorkFinishesThatItemAndTheWorkQueuedBehindIt) {
    dispatch::ManualClock clock;
    auto* queue = new dispatch::Queue("short-lived");
    std::vector<std::string> seen;
    bool behindOnItsThread = false;
    queue->asyncAfter(1.0, [queue, &seen, &behindOnItsThread] {
        queue->async([&] {
            seen.push_back("queued behind");
            behindOnItsThread = !dispatch::isMainThread();
        });
        delete queue;
        seen.push_back("rest of the item");
    });
    clock.advance(1.0);  // waits until the queue has run everything it held
    EXPECT_EQ(seen, (std::vector<std::string>{"rest of the item", "queued behind"}));
    EXPECT_TRUE(behindOnItsThread);
}

// Settling follows untimed chains across queues: work on one queue that
// hands on to another, which waits for the main queue, all finish before
// settle returns, and a later settle with nothing to do is immediate.
TEST(Queue, SettleWaitsForUntimedWorkOnEveryQueueAndTheMainQueue) {
    dispatch::Queue first("first"), second("second");
    std::vector<std::string> seen;
    first.async([&] {
        second.async([&] {
            dispatch::Queue::main().sync([&] { seen.push_back("main, asked by second"); });
            dispatch::Queue::main().async([&] { seen.push_back("main, afterwards"); });
        });
    });
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    EXPECT_EQ(seen, (std::vector<std::string>{"main, asked by second", "main, afterwards"}));
    EXPECT_TRUE(dispatch::settle(0));
}

// The queues are looked at one by one, the earlier made first: work handed
// back from a later queue to an earlier one, between the two looks, is seen
// all the same, so settle returns only once the whole chain of hand-offs
// has run.
TEST(Queue, SettleWaitsForWorkHandedBackToAQueueAlreadyLookedAt) {
    dispatch::Queue earlier("earlier");
    // Idle queues between the two, looked at in turn, leave time for a hand-off.
    std::vector<std::unique_ptr<dispatch::Queue>> between;
    for (int i = 0; i < 300; ++i) between.push_back(std::make_unique<dispatch::Queue>("between"));
    dispatch::Queue later("later");
    constexpr int kHops = 20000;
    std::atomic<int> hops{0};
    std::atomic<bool> stop{false};
    std::function<void()> onEarlier, onLater;
    onEarlier = [&] {
        if (!stop && ++hops < kHops) later.async(onLater);
    };
    onLater = [&] {
        if (!stop && ++hops < kHops) earlier.async(onEarlier);
    };
    later.async(onLater);
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    EXPECT_EQ(hops.load(), kHops) << "settle returned with the chain under way";
    // A chain left running ends before its queues go.
    stop = true;
    for (int round = 0; round < 2; ++round) {
        earlier.sync([] {});
        later.sync([] {});
    }
}

// Exit codes of the child below, each naming what went wrong.
enum DroppedPost { toldOfDrops = 0, stillRunning = 20, toldOnTheWay = 21, droppedUntold = 22, toldAsAnError = 23,
                   postTaken = 24, droppedWorkRan = 25, syncNotRun = 26, syncTold = 27 };

[[noreturn]] void postToAQueueTheProcessEndStopped() {
    auto* kept = new dispatch::Queue("kept for the process");
    static std::atomic<int> ran{0};
    {
        testsupport::ShownConsole console(foundation::LogLevel::debug);
        kept->async([] { ++ran; });  // on the way: runs, and nothing is said of it
        dispatch::waitIdle(kept->core());
        if (ran != 1 || !console.errors().empty() || !console.output().empty()) std::_Exit(toldOnTheWay);
    }
    if (!dispatch::stopThreadsForProcessEnd(60)) std::_Exit(stillRunning);
    const std::string told = "Queue \"kept for the process\" has stopped: work posted to it is dropped\n";
    {
        testsupport::ShownConsole console(foundation::LogLevel::warning);
        kept->async([] { ++ran; });
        if (console.errors() != told) std::_Exit(droppedUntold);  // once, naming the queue
        if (dispatch::post(kept->core(), [] { ++ran; })) std::_Exit(postTaken);
        if (console.errors() != told + told) std::_Exit(droppedUntold);
    }
    {
        testsupport::ShownConsole console(foundation::LogLevel::error);  // a warning, not an error
        kept->async([] { ++ran; });
        if (!console.errors().empty()) std::_Exit(toldAsAnError);
    }
    if (ran != 1) std::_Exit(droppedWorkRan);
    {
        // Work waited for is not dropped: the caller runs it, untold.
        testsupport::ShownConsole console(foundation::LogLevel::debug);
        bool synced = false;
        kept->sync([&synced] { synced = true; });
        if (!synced) std::_Exit(syncNotRun);
        if (!console.errors().empty()) std::_Exit(syncTold);
    }
    std::exit(toldOfDrops);
}

// Once the process's end has stopped a queue, work posted to it never runs:
// each such post is told as a warning naming the queue, so that work lost
// at the end (a save) is heard of. The posts before it say nothing.
TEST(Queue, APostToAQueueTheProcessEndStoppedIsDroppedAndTold) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(postToAQueueTheProcessEndStopped(), testing::ExitedWithCode(toldOfDrops), "");
}

}  // namespace
