/*
 * Delayed work waits in a heap ordered by due time and is posted to its queue when the clock in
 * force reaches that time. The real clock does this from a thread of its own, started by the first
 * entry, while the manual clock does it inside advance, on the caller's thread. An installed
 * manual clock takes precedence over the real one, which is created on first use. In both, the
 * mutex guards the schedule and is released before work is posted, so that work may schedule more.
 */
#include "platform/dispatch/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"

namespace dispatch {

namespace {

struct Entry {
    double due;
    std::uint64_t seq;
    std::weak_ptr<QueueCore> queue;
    std::function<void()> work;
};

// A priority queue keeps its greatest element on top, so the comparison is reversed to bring up
// the earliest entry. Of two entries due at 2.0 with seq 5 and 7, the one with 5 comes first.
struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};
using Schedule = std::priority_queue<Entry, std::vector<Entry>, Later>;

// Real time: one thread hands each entry to its queue when it falls due.
class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}

    ~RealClock() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    double date() const override {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    void schedule(double due, std::weak_ptr<QueueCore> queue, std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;  // the process is ending: nothing falls due any more
            entries_.push(Entry{due, seq_++, std::move(queue), std::move(work)});
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    // The process's end: the thread ends, and what was to fall due later is dropped.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

    // Polled after stop. It joins only once run has set its flag, so the join waits for no more
    // than the thread's last steps; a clock that never started a thread has ended already.
    bool ended() {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return true;
        if (!ended_) return false;
        thread_.join();
        return true;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (entries_.empty()) {
                wake_.wait(lock);
                continue;
            }
            double wait = entries_.top().due - now();
            if (wait > 0) {
                // A new entry or a stop cuts this wait short. The loop then looks at the top
                // again, since an earlier entry may have arrived, and works out a fresh wait.
                wake_.wait_for(lock, std::chrono::duration<double>(wait));
                continue;
            }
            Entry entry = entries_.top();
            entries_.pop();
            lock.unlock();
            post(entry.queue, std::move(entry.work));
            lock.lock();
        }
        ended_ = true;
    }

    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Schedule entries_;
    std::uint64_t seq_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
    std::thread thread_;
};

RealClock& realClock() {
    static RealClock* clock = [] {
        auto* made = new RealClock();  // lives for the process: queues may schedule until exit
        atProcessEnd({{}, [made] { made->stop(); }, [made] { return made->ended(); }});
        return made;
    }();
    return *clock;
}

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& clock() {
    Clock* c = installed.load();
    return c ? *c : realClock();
}

// The condition is tested before the limit, so even a limit of 0 drains the main queue once and
// can succeed. On a manual clock a limit of 0.25 is overrun to about 0.3, because time moves in
// whole steps.
bool runMainUntil(const std::function<bool()>& done, double limit) {
    constexpr double step = 0.1;
    constexpr double realTimeLimitPerStep = 30;
    const double start = now();
    for (;;) {
        drainMain();
        if (done()) return true;
        if (now() - start >= limit) return false;
        if (auto* manual = dynamic_cast<ManualClock*>(&clock())) {
            // Time moves only when the work it set off has run: a step is
            // whole before the next one, however slowly the threads go.
            settle(realTimeLimitPerStep);
            manual->advance(step);
            settle(realTimeLimitPerStep);
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct ManualClock::State {
    mutable std::mutex mutex;
    double now = 0;
    double startDate = 0;
    Schedule entries;
    std::uint64_t seq = 0;
};

// The clock in force is remembered before this one replaces it, and the destructor puts it back.
// Nested manual clocks must therefore be destroyed in reverse order of creation.
ManualClock::ManualClock(double startDate) : state_(std::make_unique<State>()), previous_(installed.load()) {
    state_->startDate = startDate;
    installed = this;
}

ManualClock::~ManualClock() { installed = previous_; }

double ManualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

double ManualClock::date() const {
    std::lock_guard lock(state_->mutex);
    return state_->startDate + state_->now;
}

void ManualClock::schedule(double due, std::weak_ptr<QueueCore> queue, std::function<void()> work) {
    std::lock_guard lock(state_->mutex);
    state_->entries.push(Entry{due, state_->seq++, std::move(queue), std::move(work)});
}

std::size_t ManualClock::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void ManualClock::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(state_->mutex);
        // The target is fixed before any work runs, and a negative step counts as zero.
        target = state_->now + std::max(0.0, seconds);
    }
    for (;;) {
        drainMain();
        Entry entry;
        {
            std::lock_guard lock(state_->mutex);
            // The top is read afresh on each pass, since work just run may have scheduled more. In
            // advance(1) from time 0, an entry due at 0.4 that schedules another for 0.9 has both
            // run in this call, while one for 1.1 stays.
            if (state_->entries.empty() || state_->entries.top().due > target) break;
            entry = state_->entries.top();
            state_->entries.pop();
            // Work sees its own due time as the present; an entry already overdue runs without
            // moving time back.
            state_->now = std::max(state_->now, entry.due);
        }
        if (post(entry.queue, std::move(entry.work))) waitIdle(entry.queue);
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->now = target;
    }
    drainMain();
}

}  // namespace dispatch
