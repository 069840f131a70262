// A compute pipeline: one kernel ready to dispatch, with the threadgroup
// limits a filter sizes its dispatch from. Tests may change the limits.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/gpu/library.h"

namespace gpu {

class ComputePipelineState {
public:
    explicit ComputePipelineState(Function function) : function_(std::move(function)) {}

    const std::string& functionName() const { return function_.name(); }
    KernelFunction kernel() const { return function_.kernel(); }
    std::size_t threadExecutionWidth() const { return executionWidth_; }
    std::size_t maxTotalThreadsPerThreadgroup() const { return maxThreads_; }

    void setThreadExecutionWidthForTesting(std::size_t width) { executionWidth_ = width; }
    void setMaxTotalThreadsPerThreadgroupForTesting(std::size_t count) { maxThreads_ = count; }

private:
    Function function_;
    std::atomic<std::size_t> executionWidth_{32};
    std::atomic<std::size_t> maxThreads_{1024};
};

using ComputePipelineRef = std::shared_ptr<ComputePipelineState>;

}  // namespace gpu
