#include "platform/photos/work_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/usable_cores.h"

namespace photos::detail {

namespace {

class WorkPool {
public:
    explicit WorkPool(unsigned threads) {
        for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { run(); });
    }

    void submit(WorkPriority priority, std::vector<std::function<void()>> works) {
        if (works.empty()) return;
        {
            std::lock_guard lock(mutex_);
            if (closing_) return;  // the process is ending
            // A headless run waits for pictures being decoded.
            for (std::size_t k = 0; k < works.size(); ++k) dispatch::outsideWorkQueued();
            auto& to = queue(priority);
            for (auto& work : works) to.push_back(std::move(work));
            if (!wakeUpLocked()) return;
        }
        ready_.notify_one();
    }

    // At the end of the process: work not started is dropped, and the work
    // running is waited for, so that what it holds (a library it keeps open,
    // a picture half written) is let go as usual before the process goes,
    // instead of being cut off in the middle while the process's statics
    // are destroyed around it.
    void close() {
        stopTakingWork();
        std::unique_lock lock(mutex_);
        // Bounded: a stuck decode must not keep the process from ending.
        idle_.wait_for(lock, std::chrono::seconds(10), [this] { return running_ == 0; });
    }

    // The first half of closing: work not started is dropped, no more is taken.
    void stopTakingWork() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            for (auto* from : {&requests_, &preparations_, &background_}) {
                for (auto& work : *from) dropped.push_back(std::move(work));
                from->clear();
            }
            for (std::size_t k = 0; k < dropped.size(); ++k) dispatch::outsideWorkFinished();
        }
        ready_.notify_all();
        dropped.clear();  // may close a library: outside the lock
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return running_ == 0 && queuedLocked() == 0;
    }

    // Once closing: whether the work running has ended; its threads are
    // joined then (they end as soon as they look for more).
    bool ended() {
        {
            std::lock_guard lock(mutex_);
            if (running_ != 0) return false;
        }
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
        return true;
    }

private:
    void run() {
        for (;;) {
            std::function<void()> work;
            bool wakeNext = false;
            {
                std::unique_lock lock(mutex_);
                while (!closing_ && queuedLocked() == 0) {
                    ++waiting_;
                    ready_.wait(lock);
                    --waiting_;
                    wakePending_ = false;
                }
                if (closing_) return;
                auto& from = !requests_.empty() ? requests_ : !preparations_.empty() ? preparations_ : background_;
                work = std::move(from.front());
                from.pop_front();
                ++running_;
                wakeNext = queuedLocked() > 0 && wakeUpLocked();
            }
            // Woken threads wake each other while work is left, so whoever
            // hands work over (the main thread, a row of cells at a time)
            // wakes one thread at most, not one per item.
            if (wakeNext) ready_.notify_one();
            work();
            work = nullptr;  // what it captured goes before it counts as done
            dispatch::outsideWorkFinished();
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            idle_.notify_all();
        }
    }

    std::size_t queuedLocked() const { return requests_.size() + preparations_.size() + background_.size(); }

    // Whether a sleeping thread is to be woken: one is asleep and none
    // woken already is still on its way.
    bool wakeUpLocked() {
        if (waiting_ == 0 || wakePending_) return false;
        wakePending_ = true;
        return true;
    }

    std::deque<std::function<void()>>& queue(WorkPriority priority) {
        switch (priority) {
            case WorkPriority::request: return requests_;
            case WorkPriority::preparation: return preparations_;
            case WorkPriority::background: break;
        }
        return background_;
    }

    std::mutex mutex_;
    std::condition_variable ready_, idle_;
    std::deque<std::function<void()>> requests_;
    std::deque<std::function<void()>> preparations_;
    std::deque<std::function<void()>> background_;
    unsigned running_ = 0;
    unsigned waiting_ = 0;      // threads asleep for want of work
    bool wakePending_ = false;  // one of them woken and not up yet
    bool closing_ = false;
    std::vector<std::thread> threads_;  // main thread only, at the process's end
};

// Closes the pool when the process ends. Made with the pool, so it goes
// before the statics made earlier (the photo library's queues) that the
// running work may still use.
struct CloseAtExit {
    explicit CloseAtExit(WorkPool& pool) : pool(pool) {}
    ~CloseAtExit() { pool.close(); }
    WorkPool& pool;
};

WorkPool& pool() {
    // Never destroyed: its threads outlive the statics; closed at exit instead.
    static WorkPool* shared = [] {
        auto* made = new WorkPool(photoWorkThreads());
        // Closed before main returns, or else as the statics go.
        dispatch::atProcessEnd({[made] { return made->idle(); }, [made] { made->stopTakingWork(); }, [made] { return made->ended(); }});
        return made;
    }();
    static CloseAtExit closer(*shared);
    return *shared;
}

// The threads of the downloads: one a download, joined once it has ended
// (at the next download's start, or at the process's end, which waits for
// the downloads under way and then joins every thread, so that none runs on
// past main, not even its last steps after its work).
class DownloadThreads {
public:
    void start(std::function<void()> work) {
        std::vector<std::thread> finished;
        {
            std::lock_guard lock(mutex_);
            if (closing_) return;  // the process is ending
            finished = takeFinishedLocked();
            dispatch::outsideWorkQueued();
            ++running_;
            auto done = std::make_shared<std::atomic<bool>>(false);
            threads_.push_back({std::thread([this, done, work = std::move(work)]() mutable {
                                    work();
                                    work = nullptr;  // what it holds goes before it counts as done
                                    dispatch::outsideWorkFinished();
                                    {
                                        std::lock_guard lock(mutex_);
                                        --running_;
                                    }
                                    done->store(true);
                                }),
                                done});
        }
        for (auto& thread : finished) thread.join();  // ended, or about to
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return running_ == 0;
    }

    // No download starts from now on; those under way run to their end.
    void stopTakingWork() {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }

    // Once closing: whether every download has ended; their threads are joined then.
    bool ended() {
        std::vector<std::thread> all;
        {
            std::lock_guard lock(mutex_);
            if (running_ != 0) return false;
            for (auto& started : threads_) all.push_back(std::move(started.thread));
            threads_.clear();
        }
        for (auto& thread : all) thread.join();
        return true;
    }

private:
    struct Started {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // its work has run: the thread is on its way out
    };

    std::vector<std::thread> takeFinishedLocked() {
        std::vector<std::thread> finished;
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (!it->done->load()) {
                ++it;
                continue;
            }
            finished.push_back(std::move(it->thread));
            it = threads_.erase(it);
        }
        return finished;
    }

    std::mutex mutex_;
    unsigned running_ = 0;
    bool closing_ = false;
    std::vector<Started> threads_;
};

DownloadThreads& downloads() {
    // Never destroyed: read at the very end, after the statics have gone.
    static DownloadThreads* shared = [] {
        auto* made = new DownloadThreads();
        dispatch::atProcessEnd({[made] { return made->idle(); }, [made] { made->stopTakingWork(); },
                                [made] { return made->ended(); }});
        return made;
    }();
    return *shared;
}

}  // namespace

unsigned photoWorkThreads() { return static_cast<unsigned>(std::max<std::size_t>(2, foundation::usableCores())); }

void submitPhotoWork(WorkPriority priority, std::function<void()> work) {
    std::vector<std::function<void()>> works;
    works.push_back(std::move(work));
    pool().submit(priority, std::move(works));
}

void submitPhotoWork(WorkPriority priority, std::vector<std::function<void()>> works) {
    pool().submit(priority, std::move(works));
}

void submitDownloadWork(std::function<void()> work) { downloads().start(std::move(work)); }

}  // namespace photos::detail
