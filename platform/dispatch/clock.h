// The one clock of the program: time, and the schedule of delayed work.
//
// The application runs on real time. Tests install a ManualClock, where time
// moves only when the test advances it: due timers and delayed work then run
// in time order, and queued main-queue work is drained. Nothing sleeps.
#pragma once

#include <functional>
#include <memory>

namespace dispatch {

class QueueCore;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 UTC (dates of photos, file names).
    virtual double date() const = 0;
    // Runs `work` on `queue` once the clock reaches `due` (monotonic seconds).
    virtual void schedule(double due, std::weak_ptr<QueueCore> queue, std::function<void()> work) = 0;
};

// The clock in force; real time unless a ManualClock is alive.
Clock& clock();

// Lets time run on the main thread until `done` answers true or `limit`
// seconds of the program's clock have passed: main-queue work runs, and a
// ManualClock is stepped (a tenth of a second at a time, each step once the
// queues have settled) as a script or a test would step it. For work that must end before the main thread may go
// on (the application quitting with captures in flight). Main thread only;
// false when the limit came first.
bool runMainUntil(const std::function<bool()>& done, double limit);
inline double now() { return clock().now(); }
inline double date() { return clock().date(); }

// A clock that tests step by hand. While one exists it is the program's clock.
class ManualClock final : public Clock {
public:
    // `startDate`: the date (seconds since 1970) at time zero.
    explicit ManualClock(double startDate = 1.7e9);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    double now() const override;
    double date() const override;
    void schedule(double due, std::weak_ptr<QueueCore> queue, std::function<void()> work) override;

    // Moves time forward by `seconds`, running every entry that falls due, in
    // time order (equal times in the order they were scheduled). Work on the
    // main queue runs at once; work sent to another queue is waited for, so
    // that each step is complete before the next one starts.
    void advance(double seconds);
    // Runs queued main-queue work and whatever is due now.
    void drain() { advance(0); }
    // Number of scheduled entries not yet due.
    std::size_t pending() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    Clock* previous_;
};

}  // namespace dispatch
