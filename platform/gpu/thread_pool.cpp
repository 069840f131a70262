#include "platform/gpu/thread_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/process_end.h"
#include "platform/foundation/usable_cores.h"

namespace gpu {

namespace {

struct Job {
    const std::function<void(std::size_t)>* body;
    std::size_t count;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::mutex doneMutex;
    std::condition_variable done;

    // Runs indices until none are left; true when it ran the last one.
    void work() {
        for (;;) {
            std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            (*body)(i);
            if (finished.fetch_add(1) + 1 == count) {
                std::lock_guard lock(doneMutex);
                done.notify_all();
            }
        }
    }
};

}  // namespace

struct ThreadPool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    std::vector<std::thread> threads;
    std::size_t workers = 0;
    bool stopping = false;  // the process is ending: callers do their jobs alone

    void run() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = jobs.front();
                // Every index handed out: nobody else needs to find this job.
                if (job->next.load() >= job->count) {
                    jobs.pop_front();
                    continue;
                }
            }
            job->work();
        }
    }
};

ThreadPool& ThreadPool::shared() {
    // Never destroyed: workers may still be parked when the process exits.
    // One thread per core the process may use, the caller of a parallelFor one of them.
    static ThreadPool* pool = [] {
        auto* made = new ThreadPool(foundation::usableCores() - 1);
        // The helpers end before main returns; a job handed out meanwhile
        // is done by its caller, which waits for the helpers already in it.
        dispatch::atProcessEnd({
            {},
            [state = made->state_] {
                {
                    std::lock_guard lock(state->mutex);
                    state->stopping = true;
                }
                state->wake.notify_all();
            },
            [state = made->state_] {
                for (auto& thread : state->threads)
                    if (thread.joinable()) thread.join();
                return true;
            }});
        return made;
    }();
    return *pool;
}

ThreadPool::ThreadPool(std::size_t workers) : state_(new State) {
    state_->workers = workers;
    for (std::size_t i = 0; i < workers; ++i) state_->threads.emplace_back([s = state_] { s->run(); });
}

std::size_t ThreadPool::concurrency() const { return state_->workers + 1; }

void ThreadPool::parallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    if (count == 1 || state_->threads.empty()) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = count;
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(job);
    }
    state_->wake.notify_all();
    job->work();
    std::unique_lock lock(job->doneMutex);
    job->done.wait(lock, [&] { return job->finished.load() == count; });
}

}  // namespace gpu
