/*
 * Splits a range into chunks that the calling thread and up to 15 helpers claim from an atomic
 * counter. Pool::run queues the shared job, works on it in the caller, then waits for chunks that
 * helpers still hold. As the caller can claim every chunk itself, a job finishes even when no
 * helper is free or the pool has stopped.
 */
#include "platform/capture/render_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/process_end.h"
#include "platform/foundation/usable_cores.h"

namespace capture {

namespace {

// One parallelFor call: chunks are claimed by index until none is left.
struct Job {
    // Points at the caller's function, which outlives its use because run waits for all chunks; a
    // helper arriving later finds no chunk and never calls it.
    const std::function<void(int, int)>* body;
    int count, grain, chunks;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    bool runOne() {
        // Late claims push next past chunks, so only values below chunks are valid.
        int chunk = next.fetch_add(1);
        if (chunk >= chunks) return false;
        // With count 10 and grain 4 the three chunks are 0 to 4, 4 to 8 and 8 to 10.
        int begin = chunk * grain;
        (*body)(begin, std::min(count, begin + grain));
        if (done.fetch_add(1) + 1 == chunks) {
            // Without this lock the notification could fall between the waiter's check of done and
            // its sleep, and be lost.
            std::lock_guard lock(mutex);
            finished.notify_all();
        }
        return true;
    }
};

class Pool {
public:
    Pool() {
        // The caller counts as one thread: 8 cores give 7 helpers, and 1 core gives none.
        workers_ = static_cast<int>(std::clamp<std::size_t>(foundation::usableCores(), 1, 16)) - 1;
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
    }

    ~Pool() {
        stop();
        joinThreads();
    }

    // The helpers end; a job handed out afterwards is done by its caller.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

    // Main thread, once stopped.
    void joinThreads() {
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

    int threads() const { return workers_ + 1; }

    void run(const std::shared_ptr<Job>& job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(job);
        }
        wake_.notify_all();
        while (job->runOne()) {
        }
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load() == job->chunks; });
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                // Checked before the queue, so leftover chunks fall to the threads waiting in run.
                if (stopping_) return;
                job = jobs_.front();
                // A job stays at the front while it has unclaimed chunks, so that several helpers
                // can join it.
                if (job->next.load() >= job->chunks) {
                    jobs_.pop_front();  // every chunk is claimed; drop it from the list
                    continue;
                }
            }
            job->runOne();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    int workers_ = 0;
    std::vector<std::thread> threads_;
};

Pool& pool() {
    static Pool* p = [] {
        auto* made = new Pool();  // lives for the process: renders may run until main returns
        dispatch::atProcessEnd({{}, [made] { made->stop(); }, [made] {
                                    made->joinThreads();
                                    return true;
                                }});
        return made;
    }();
    return *p;
}

}  // namespace

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    // A grain of zero or less becomes 1, which keeps the division below valid.
    grain = std::max(1, grain);
    int chunks = (count + grain - 1) / grain;
    // A single chunk runs directly in the caller, without starting the pool.
    if (chunks == 1) {
        body(0, count);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = count;
    job->grain = grain;
    job->chunks = chunks;
    pool().run(job);
}

int renderThreadCount() { return pool().threads(); }

}  // namespace capture
