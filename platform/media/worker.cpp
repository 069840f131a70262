#include "platform/media/worker.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace media {

struct Worker::Core {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool stopping = false;
    std::thread::id thread;

    static void run(std::shared_ptr<Core> core) {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(core->mutex);
                core->wake.wait(lock, [&] { return core->stopping || !core->jobs.empty(); });
                if (core->jobs.empty()) return;
                job = std::move(core->jobs.front());
                core->jobs.pop_front();
                core->busy = true;
            }
            job();
            job = nullptr;  // what the job held goes here, on this thread
            {
                std::lock_guard lock(core->mutex);
                core->busy = false;
            }
            core->idle.notify_all();
        }
    }
};

Worker::Worker(std::string name) : core_(std::make_shared<Core>()) {
    core_->name = std::move(name);
    std::thread thread(&Core::run, core_);
    core_->thread = thread.get_id();
    thread.detach();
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
        core_->jobs.push_back(std::move(job));
    }
    core_->wake.notify_all();
}

bool Worker::isCurrent() const { return std::this_thread::get_id() == core_->thread; }

void Worker::waitIdle() {
    if (isCurrent()) return;
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [&] { return core_->jobs.empty() && !core_->busy; });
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
