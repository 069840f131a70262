// Holds a serial queue (the editor's render queue) so that work queued
// after it waits, until released (at the latest when the hold goes): an
// export waits at its first frame, a save before its picture.
#pragma once

#include <future>
#include <utility>

#include "platform/dispatch/queue.h"

namespace editortest {

class QueueHold {
public:
    explicit QueueHold(dispatch::Queue& queue) {
        queue.async([held = release_.get_future().share()] { held.wait(); });
    }
    ~QueueHold() { release(); }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
    void release() {
        if (!std::exchange(released_, true)) release_.set_value();
    }

private:
    std::promise<void> release_;
    bool released_ = false;
};

}  // namespace editortest
