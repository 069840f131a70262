// The shader library: kernels registered under their names. The default
// library holds the kernels of shaders/ (linking that library registers
// them) and any a test registers itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/kernel.h"

namespace gpu {

class Function {
public:
    Function(std::string name, KernelFunction kernel) : name_(std::move(name)), kernel_(kernel) {}
    const std::string& name() const { return name_; }
    KernelFunction kernel() const { return kernel_; }

private:
    std::string name_;
    KernelFunction kernel_;
};

class KernelRegistry {
public:
    // Adds or replaces the kernel of that name.
    virtual void add(std::string name, KernelFunction kernel) = 0;

protected:
    ~KernelRegistry() = default;
};

class Library {
public:
    // None when no kernel of that name is registered.
    std::optional<Function> newFunction(std::string_view name) const;
    std::vector<std::string> functionNames() const;
};

using LibraryRef = std::shared_ptr<const Library>;

// Registers a kernel in the default library (tests register their own).
void registerDefaultKernel(std::string name, KernelFunction kernel);

}  // namespace gpu
