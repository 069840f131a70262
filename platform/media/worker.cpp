#include "platform/media/worker.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace media {

struct Worker::Core {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    static void run(std::shared_ptr<Core> core) {
        pthread_setname_np(pthread_self(), core->name.substr(0, 15).c_str());  // shows in debuggers
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(core->mutex);
                core->wake.wait(lock, [&] { return core->stopping || !core->jobs.empty(); });
                if (core->jobs.empty()) return;
                job = std::move(core->jobs.front());
                core->jobs.pop_front();
            }
            job();
            job = nullptr;  // what the job held goes here, on this thread
        }
    }
};

Worker::Worker(std::string name) : core_(std::make_shared<Core>()) {
    core_->name = std::move(name);
    std::thread(&Core::run, core_).detach();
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

Worker& Worker::shared(const std::string& name) {
    static std::mutex mutex;
    static auto* workers = new std::map<std::string, std::unique_ptr<Worker>>();  // kept for the process's life
    std::lock_guard lock(mutex);
    auto& worker = (*workers)[name];
    if (!worker) worker = std::make_unique<Worker>(name);
    return *worker;
}

}  // namespace media
