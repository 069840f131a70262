// The compute runtime's worker threads, one per core: command buffers spread
// their passes over it, and CPU pixel loops elsewhere (image cropping) use
// the same workers rather than starting threads of their own.
#pragma once

#include <cstddef>
#include <functional>

namespace gpu {

class ThreadPool {
public:
    static ThreadPool& shared();

    // Threads that work on a parallelFor, the calling thread included.
    std::size_t concurrency() const;
    // Runs body(0) ... body(count - 1) spread over the workers and the
    // calling thread; returns when every call has returned. Nested calls
    // from inside a body are fine (the caller always works on its own job).
    void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    explicit ThreadPool(std::size_t workers);
    struct State;
    State* state_;
};

}  // namespace gpu
