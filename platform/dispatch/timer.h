// Run-loop timers: fire on the main queue after an interval, once or
// repeatedly, on the program's clock.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace dispatch {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Schedules a timer that first fires `interval` seconds from now. A
    // repeating timer keeps its cadence (each firing is one interval after
    // the previous due time) until it is invalidated.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }

private:
    Timer(double interval, bool repeats, Block block);
    void arm(double due);

    double interval_;
    bool repeats_;
    Block block_;
    std::atomic<bool> valid_{true};
};

}  // namespace dispatch
