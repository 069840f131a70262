#include "platform/media/worker.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

#include "platform/dispatch/process_end.h"

namespace media {

struct Worker::Core {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    bool busy = false;   // a job runs
    bool ended = false;  // its thread is past its last job

    static void run(std::shared_ptr<Core> core) {
        pthread_setname_np(pthread_self(), core->name.substr(0, 15).c_str());  // shows in debuggers
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(core->mutex);
                core->wake.wait(lock, [&] { return core->stopping || !core->jobs.empty(); });
                if (core->jobs.empty()) {
                    core->ended = true;
                    return;
                }
                job = std::move(core->jobs.front());
                core->jobs.pop_front();
                core->busy = true;
            }
            job();
            job = nullptr;  // what the job held goes here, on this thread
            std::lock_guard lock(core->mutex);
            core->busy = false;
        }
    }
};

namespace {

// Every worker's thread until it has ended and been joined: the core is
// held here too, so that it never goes on its own thread.
struct Running {
    std::shared_ptr<Worker::Core> core;
    std::thread thread;
};
std::mutex runningMutex;
std::vector<Running>& running() {
    static auto* threads = new std::vector<Running>();  // read at the very end: never destroyed
    return *threads;
}

bool hasEnded(Worker::Core& core) {
    std::lock_guard lock(core.mutex);
    return core.ended;
}

// Joins the threads that have ended (a worker gone, or the process ending);
// true when none is left running.
bool joinEnded() {
    std::lock_guard lock(runningMutex);
    auto& threads = running();
    std::erase_if(threads, [](Running& r) {
        if (!hasEnded(*r.core)) return false;
        r.thread.join();
        return true;
    });
    return threads.empty();
}

bool workersIdle() {
    std::lock_guard lock(runningMutex);
    for (const auto& r : running()) {
        std::lock_guard coreLock(r.core->mutex);
        if (r.core->busy || !r.core->jobs.empty()) return false;
    }
    return true;
}

// Set once the process's end has stopped the workers: one made later ends
// as soon as its jobs have run.
bool workersStopped = false;  // under runningMutex

// The process's end: each worker runs the jobs it holds, takes no more, and its thread ends.
void stopWorkersAtProcessEnd() {
    std::lock_guard lock(runningMutex);
    workersStopped = true;
    for (const auto& r : running()) {
        {
            std::lock_guard coreLock(r.core->mutex);
            r.core->stopping = true;
        }
        r.core->wake.notify_all();
    }
}

}  // namespace

Worker::Worker(std::string name) : core_(std::make_shared<Core>()) {
    core_->name = std::move(name);
    static std::once_flag registered;
    std::call_once(registered, [] { dispatch::atProcessEnd({workersIdle, stopWorkersAtProcessEnd, joinEnded}); });
    joinEnded();
    std::lock_guard lock(runningMutex);
    core_->stopping = workersStopped;
    running().push_back({core_, std::thread(&Core::run, core_)});
}

Worker::~Worker() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->wake.notify_all();
}

void Worker::post(std::function<void()> job) {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->ended) return;  // ended with the process: the job goes here, unrun
        core_->jobs.push_back(std::move(job));
    }
    core_->wake.notify_all();
}

Worker& Worker::shared(const std::string& name) {
    static std::mutex mutex;
    static auto* workers = new std::map<std::string, std::unique_ptr<Worker>>();  // kept for the process's life
    std::lock_guard lock(mutex);
    auto& worker = (*workers)[name];
    if (!worker) worker = std::make_unique<Worker>(name);
    return *worker;
}

}  // namespace media
