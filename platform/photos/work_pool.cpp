#include "platform/photos/work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/queue.h"

namespace photos::detail {

namespace {

class WorkPool {
public:
    explicit WorkPool(unsigned threads) {
        for (unsigned k = 0; k < threads; ++k) std::thread([this] { run(); }).detach();
    }

    void submit(WorkPriority priority, std::function<void()> work) {
        dispatch::outsideWorkQueued();  // a headless run waits for pictures being decoded
        {
            std::lock_guard lock(mutex_);
            (priority == WorkPriority::request ? requests_ : preparations_).push_back(std::move(work));
        }
        ready_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !requests_.empty() || !preparations_.empty(); });
                auto& from = requests_.empty() ? preparations_ : requests_;
                work = std::move(from.front());
                from.pop_front();
            }
            work();
            dispatch::outsideWorkFinished();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> requests_;
    std::deque<std::function<void()>> preparations_;
};

WorkPool& pool() {
    // Lives as long as the process: its threads never stop.
    static WorkPool* shared = new WorkPool(photoWorkThreads());
    return *shared;
}

}  // namespace

unsigned photoWorkThreads() { return std::max(2u, std::thread::hardware_concurrency()); }

void submitPhotoWork(WorkPriority priority, std::function<void()> work) { pool().submit(priority, std::move(work)); }

}  // namespace photos::detail
