/*
 * Drives queues and timers by a clock that moves only when a test advances it, so timed behaviour
 * is checked without sleeping. Each test makes its ManualClock before scheduling anything, because
 * queues, timers, now() and date() take no clock argument. Expectations are read after an advance
 * returns, when the work due by then has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"

namespace {

TEST(ManualClock, DelayedWorkAndTimersRunInTimeOrder) {
    dispatch::ManualClock clock;
    std::vector<std::string> order;
    dispatch::Queue::main().asyncAfter(2.0, [&] { order.push_back("after 2"); });
    dispatch::Queue::main().asyncAfter(0.5, [&] { order.push_back("after 0.5"); });
    auto timer = dispatch::Timer::scheduled(1.0, true, [&](dispatch::Timer&) {
        order.push_back("tick " + std::to_string(static_cast<int>(dispatch::now())));
    });
    dispatch::Queue::main().async([&] { order.push_back("queued"); });

    clock.advance(0.4);
    // The first step reaches no timed item, the earliest being at 0.5, yet it still runs the
    // untimed block waiting on the main queue.
    EXPECT_EQ(order, (std::vector<std::string>{"queued"}));
    clock.advance(2.6);  // to t = 3
    // At t = 2 the delayed block and the second tick fall due together; the block, asked for
    // before the timer was made, comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "after 0.5", "tick 1", "after 2", "tick 2", "tick 3"}));
    EXPECT_DOUBLE_EQ(dispatch::now(), 3.0);
    timer->invalidate();
}

TEST(ManualClock, EqualTimesRunInScheduleOrder) {
    dispatch::ManualClock clock;
    std::string order;
    // The character is captured by value, since the loop variable is gone by the time the block
    // runs.
    for (char c : std::string("abc")) dispatch::Queue::main().asyncAfter(1.0, [&order, c] { order += c; });
    clock.advance(1.0);
    EXPECT_EQ(order, "abc");
}

TEST(ManualClock, InvalidatedTimerNeverFiresAgain) {
    dispatch::ManualClock clock;
    int fired = 0;
    auto timer = dispatch::Timer::scheduled(0.5, true, [&](dispatch::Timer& t) {
        if (++fired == 2) t.invalidate();
    });
    clock.advance(5);
    // Five seconds hold ten periods of 0.5, so a count of 2 shows that invalidating from inside
    // the callback takes effect within the same advance.
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->isValid());

    int once = 0;
    auto single = dispatch::Timer::scheduled(1, false, [&](dispatch::Timer&) { ++once; });
    EXPECT_TRUE(single->isValid());
    clock.advance(3);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());

    int never = 0;
    auto cancelled = dispatch::Timer::scheduled(1, false, [&](dispatch::Timer&) { ++never; });
    cancelled->invalidate();
    clock.advance(3);
    EXPECT_EQ(never, 0);
}

TEST(ManualClock, WorkDelayedOntoASerialQueueCompletesWithinTheStep) {
    dispatch::ManualClock clock;
    dispatch::Queue queue("session queue");
    std::vector<int> seen;
    queue.asyncAfter(1.0, [&] {
        seen.push_back(1);
        dispatch::Queue::main().async([&] { seen.push_back(2); });
    });
    dispatch::Queue::main().asyncAfter(1.5, [&] { seen.push_back(3); });
    clock.advance(2.0);
    // The step has to finish the serial queue's work at 1.0, and the main-queue work it posts,
    // before moving to 1.5; otherwise 3 could come before 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(ManualClock, DatesFollowTheClock) {
    dispatch::ManualClock clock(1000.0);
    EXPECT_DOUBLE_EQ(dispatch::date(), 1000.0);
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(dispatch::date(), 1002.5);
}

}  // namespace
