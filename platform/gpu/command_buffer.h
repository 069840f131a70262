// Command queues, command buffers and compute encoders.
//
// An encoder records passes: each dispatch takes a copy of what is bound at
// that moment (pipeline, textures by index, bytes by index, copied at the
// call). `commit` runs the buffer's passes at once, in order, each spread
// over the runtime's thread pool, and returns when all are done; completion
// handlers run after, on the committing thread. So a buffer a filter returns
// holds its result as soon as the filter returns.
//
// Left out: render and blit encoders, fences, events, indirect dispatch.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/compute_pipeline.h"
#include "platform/gpu/kernel.h"
#include "platform/gpu/texture.h"

namespace gpu {

class CommandBuffer;

class ComputeCommandEncoder {
public:
    explicit ComputeCommandEncoder(std::shared_ptr<CommandBuffer> owner);

    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    void setComputePipelineState(ComputePipelineRef pipeline) { pipeline_ = std::move(pipeline); }
    // Out-of-range indices are ignored.
    void setTexture(TextureRef texture, int index);
    void setBytes(const void* bytes, std::size_t length, int index);
    void dispatchThreadgroups(Size threadgroups, Size threadsPerThreadgroup);
    void endEncoding();

private:
    std::shared_ptr<CommandBuffer> owner_;
    std::string label_;
    ComputePipelineRef pipeline_;
    std::array<TextureRef, maxTextureBindings> textures_;
    std::array<std::vector<std::uint8_t>, maxBufferBindings> buffers_;
    std::array<bool, maxBufferBindings> bound_{};
    bool ended_ = false;
};

using ComputeCommandEncoderRef = std::shared_ptr<ComputeCommandEncoder>;

// A pass the platform runs itself (the image kernels: blurs; drawing a
// frame into a view). Either `run` once, or, for work that divides, `part`
// once for each of `parts` pieces, spread over the compute threads.
struct HostPass {
    std::string label;
    std::string name;
    std::vector<std::pair<int, TextureRef>> textures;  // for the trace, and kept alive until done
    std::function<void()> run;
    std::function<void(std::size_t part, std::size_t parts)> part;
    std::size_t parts = 1;
};

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    enum class Status { notEnqueued, committed, completed };

    // None under Fault::computeEncoder.
    ComputeCommandEncoderRef computeCommandEncoder();
    void encodeHostPass(HostPass pass);
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    // Runs every pass; a second commit does nothing.
    void commit();
    // Returns at once after commit (the work is done by then).
    void waitUntilCompleted() const {}
    Status status() const { return status_; }
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }

    struct Pass;

private:
    friend class ComputeCommandEncoder;
    void append(std::shared_ptr<const Pass> pass);
    std::vector<std::shared_ptr<const Pass>> passes_;
    std::vector<std::function<void(CommandBuffer&)>> handlers_;
    Status status_ = Status::notEnqueued;
    std::string label_;
};

using CommandBufferRef = std::shared_ptr<CommandBuffer>;

class CommandQueue {
public:
    // None under Fault::commandBuffer.
    CommandBufferRef commandBuffer();
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }

private:
    std::string label_;
};

using CommandQueueRef = std::shared_ptr<CommandQueue>;

}  // namespace gpu
