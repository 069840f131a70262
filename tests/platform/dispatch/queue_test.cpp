#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"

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

TEST(Queue, CanBeDestroyedFromItsOwnWork) {
    auto queue = std::make_unique<dispatch::Queue>("short-lived");
    std::atomic<bool> done{false};
    auto* raw = queue.release();
    raw->async([raw, &done] {
        delete raw;  // the worker finishes this item on a core only it holds
        done = true;
    });
    while (!done) std::this_thread::yield();
}

}  // namespace
