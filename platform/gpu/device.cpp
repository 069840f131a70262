/*
 * Creates the objects needed to run a kernel: library, pipeline, queue and textures. Apart from
 * the library call, each first asks isFaultInjected(), so tests can force the failure its callers
 * must handle.
 */
#include "platform/gpu/device.h"

#include "platform/gpu/faults.h"

namespace gpu {

std::shared_ptr<Device> Device::systemDefault() {
    // Built on first use and kept for the whole run; initialisation of a local static is
    // thread-safe. Plain `new` is used because make_shared can't reach the private constructor.
    static const std::shared_ptr<Device> device(new Device);
    return device;
}

LibraryRef Device::newDefaultLibrary() const {
    auto library = std::make_shared<const Library>();
    if (library->functionNames().empty()) return nullptr;
    return library;
}

foundation::Expected<ComputePipelineRef, std::string> Device::newComputePipelineState(const Function& function) const {
    if (isFaultInjected(Fault::pipelineState))
        return foundation::unexpected(std::string("Compute pipeline creation failed for function \"") +
                                      function.name() + "\" (injected fault)");
    if (!function.kernel())
        return foundation::unexpected(std::string("Function \"") + function.name() + "\" has no kernel");
    return std::make_shared<ComputePipelineState>(function);
}

CommandQueueRef Device::newCommandQueue() const {
    if (isFaultInjected(Fault::commandQueue)) return nullptr;
    return std::make_shared<CommandQueue>();
}

TextureRef Device::newTexture(const TextureDescriptor& descriptor) const {
    if (isFaultInjected(Fault::newTexture)) return nullptr;
    return Texture::make(descriptor);
}

}  // namespace gpu
