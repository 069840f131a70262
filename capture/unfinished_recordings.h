// Recordings stopped and not yet saved into the library (or kept and
// reported), counted for the application's quit, which waits for them.
#pragma once

#include <atomic>
#include <memory>

namespace quorin {

class UnfinishedRecordings {
public:
    // Counts one recording for as long as the hold (or a copy) lives; the
    // finishing steps carry it to the library's answer.
    std::shared_ptr<void> hold() const {
        ++*count_;
        return std::shared_ptr<void>(nullptr, [count = count_](void*) { --*count; });
    }
    int count() const { return *count_; }

private:
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace quorin
