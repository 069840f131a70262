// Implementation detail: a background thread that runs jobs in order. Its
// thread holds the job list itself, so a Worker may be destroyed from one of
// its own jobs; queued jobs still run, then the thread ends. The process's
// end (dispatch/process_end.h) stops every worker the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace media {

class Worker {
public:
    explicit Worker(std::string name);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job);

    // Long-lived workers shared by the media objects of one kind.
    static Worker& shared(const std::string& name);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace media
