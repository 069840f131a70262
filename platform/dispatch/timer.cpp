/*
 * Each firing is one entry on the program's clock for the main queue; a repeating timer adds its
 * next entry from within the current one.
 */
#include "platform/dispatch/timer.h"

#include <algorithm>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"

namespace dispatch {

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(std::max(interval, 1e-4)), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->arm(clock().now() + timer->interval_);
    return timer;
}

// The schedule holds the timer alive while it is valid, as a run loop does.
void Timer::arm(double due) {
    clock().schedule(due, Queue::main().core(), [self = shared_from_this(), due] {
        if (!self->valid_) return;
        // Both branches come before the block, so it sees a one-shot as already invalid and can
        // still invalidate a repeat just armed.
        if (!self->repeats_) self->valid_ = false;
        else self->arm(due + self->interval_);
        self->block_(*self);
    });
}

void Timer::invalidate() { valid_ = false; }

bool Timer::isValid() const { return valid_; }

}  // namespace dispatch
