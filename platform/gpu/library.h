// The shader library: kernels registered under their names, each with the
// layout of what it reads (kernel_layout.h). The default library holds the
// kernels of shaders/ (linking that library registers them) and any a test
// registers itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/kernel.h"
#include "platform/gpu/kernel_layout.h"
#include "platform/gpu/render_stages.h"

namespace gpu {

class Function {
public:
    Function(std::string name, KernelFunction kernel, std::optional<KernelLayout> layout = std::nullopt)
        : name_(std::move(name)), kernel_(kernel), layout_(std::move(layout)) {}
    const std::string& name() const { return name_; }
    KernelFunction kernel() const { return kernel_; }
    // What the kernel reads; none for a kernel registered without one.
    const std::optional<KernelLayout>& layout() const { return layout_; }

private:
    std::string name_;
    KernelFunction kernel_;
    std::optional<KernelLayout> layout_;
};

class KernelRegistry {
public:
    // Adds or replaces the kernel of that name, with what it reads.
    virtual void add(std::string name, KernelFunction kernel, KernelLayout layout) = 0;
    // Adds or replaces a render pipeline's stage of that name.
    virtual void addVertexFunction(std::string name, VertexFunction function) = 0;
    virtual void addFragmentFunction(std::string name, FragmentFunction function) = 0;

protected:
    ~KernelRegistry() = default;
};

class Library {
public:
    // None when no kernel of that name is registered.
    std::optional<Function> newFunction(std::string_view name) const;
    std::vector<std::string> functionNames() const;
    // A render pipeline's stages; none when no stage of that name is registered.
    std::optional<VertexFunction> newVertexFunction(std::string_view name) const;
    std::optional<FragmentFunction> newFragmentFunction(std::string_view name) const;
};

using LibraryRef = std::shared_ptr<const Library>;

// Registers a kernel in the default library (tests register their own,
// with or without a layout).
void registerDefaultKernel(std::string name, KernelFunction kernel, std::optional<KernelLayout> layout = std::nullopt);
// The same for render stages; a null function removes the stage.
void registerDefaultVertexFunction(std::string name, VertexFunction function);
void registerDefaultFragmentFunction(std::string name, FragmentFunction function);

}  // namespace gpu
