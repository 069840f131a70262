// The compute device. Stands in for the GPU: kernels are C++ functions of the
// shader library, run on the CPU cores by the command buffers' thread pool.
//
// Left out: device selection, heaps, buffers as objects (kernels take bytes
// by value), residency and capture.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/expected.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/compute_pipeline.h"
#include "platform/gpu/library.h"
#include "platform/gpu/texture.h"

namespace gpu {

class Device {
public:
    // The one device of the system.
    static std::shared_ptr<Device> systemDefault();

    const std::string& name() const { return name_; }
    // The library of the kernels linked into the program; none when it
    // holds no kernel at all.
    LibraryRef newDefaultLibrary() const;
    // Fails with a readable error text (a function without a kernel, or
    // Fault::pipelineState).
    foundation::Expected<ComputePipelineRef, std::string> newComputePipelineState(const Function& function) const;
    // None under Fault::commandQueue.
    CommandQueueRef newCommandQueue() const;
    // None for an invalid descriptor or under Fault::newTexture.
    TextureRef newTexture(const TextureDescriptor& descriptor) const;

private:
    Device() = default;
    std::string name_ = "Quorin CPU compute device";
};

using DeviceRef = std::shared_ptr<Device>;

}  // namespace gpu
