// Failure injection: while a FaultInjection lives, the named platform call
// fails as the real device can (no queue, no texture, ...). For tests of the
// callers' failure paths; faults nest and count.
#pragma once

namespace gpu {

enum class Fault {
    commandQueue,          // Device::newCommandQueue gives none
    commandBuffer,         // CommandQueue::commandBuffer gives none
    computeEncoder,        // CommandBuffer::computeCommandEncoder gives none
    renderEncoder,         // makeRenderCommandEncoder gives none
    pipelineState,         // Device::newComputePipelineState fails with an error text
    newTexture,            // Device::newTexture gives none
    textureCacheCreation,  // TextureCache::create fails
    cacheTexture,          // TextureCache::createTexture gives none (keep last)
};

class FaultInjection {
public:
    explicit FaultInjection(Fault fault);
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;

private:
    Fault fault_;
};

bool isFaultInjected(Fault fault);

}  // namespace gpu
