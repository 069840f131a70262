/*
 * Keeps one process-wide table of kernels, vertex stages and fragment stages, each in its own map
 * by name. Library's methods and the free register functions all go through registry() to that
 * table. A lookup first makes sure the linked shaders have registered themselves, then searches
 * under the mutex and hands back a copy, so a result stays usable after its name is registered
 * again.
 */
#include "platform/gpu/library.h"

#include <map>
#include <mutex>

// Defined by the shader library (shaders/) when it is linked; that library's
// link options keep its definition in every program that links it. Weak, so
// that a program without shaders still links (its default library then
// holds only what tests register).
extern "C" void quorin_register_default_shader_library(gpu::KernelRegistry& registry) __attribute__((weak));

namespace gpu {

namespace {

class DefaultRegistry final : public KernelRegistry {
public:
    void add(std::string name, KernelFunction kernel, KernelLayout layout) override {
        put(std::move(name), kernel, std::move(layout));
    }
    // Kernel and layout are replaced together, so a kernel registered again without a layout does
    // not keep the layout of its predecessor.
    void put(std::string name, KernelFunction kernel, std::optional<KernelLayout> layout) {
        std::lock_guard lock(mutex_);
        kernels_[std::move(name)] = {kernel, std::move(layout)};
    }
    void addVertexFunction(std::string name, VertexFunction function) override {
        std::lock_guard lock(mutex_);
        vertexFunctions_[std::move(name)] = function;
    }
    void addFragmentFunction(std::string name, FragmentFunction function) override {
        std::lock_guard lock(mutex_);
        fragmentFunctions_[std::move(name)] = function;
    }
    template <class Stage>
    std::optional<Stage> findStage(const std::map<std::string, Stage, std::less<>>& stages, std::string_view name) {
        // Must come before the lock: loading calls back into the add functions, which take the
        // same non-recursive mutex, and would deadlock if it were already held here.
        loadShaders();
        std::lock_guard lock(mutex_);
        auto it = stages.find(name);
        // A null function stays in the map as an entry but reads as not registered, which is how
        // registering null removes a stage.
        if (it == stages.end() || !it->second) return std::nullopt;
        return it->second;
    }
    std::optional<VertexFunction> findVertex(std::string_view name) { return findStage(vertexFunctions_, name); }
    std::optional<FragmentFunction> findFragment(std::string_view name) { return findStage(fragmentFunctions_, name); }
    std::optional<Function> find(std::string_view name) {
        loadShaders();
        std::lock_guard lock(mutex_);
        auto it = kernels_.find(name);
        if (it == kernels_.end() || !it->second.kernel) return std::nullopt;
        return Function(std::string(name), it->second.kernel, it->second.layout);
    }
    // The names come out sorted, since they follow the map's order.
    std::vector<std::string> names() {
        loadShaders();
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& entry : kernels_) out.push_back(entry.first);
        return out;
    }

private:
    void loadShaders() {
        // The first caller runs the registration while other threads wait for it to finish. The
        // registering function may add entries but must not look any up, as that would enter
        // call_once again on the same flag. The weak symbol is null when no shader library is
        // linked.
        std::call_once(loaded_, [this] {
            if (quorin_register_default_shader_library) quorin_register_default_shader_library(*this);
        });
    }
    std::once_flag loaded_;
    std::mutex mutex_;
    struct Entry {
        KernelFunction kernel = nullptr;
        std::optional<KernelLayout> layout;
    };
    std::map<std::string, Entry, std::less<>> kernels_;
    std::map<std::string, VertexFunction, std::less<>> vertexFunctions_;
    std::map<std::string, FragmentFunction, std::less<>> fragmentFunctions_;
};

DefaultRegistry& registry() {
    // Never deleted, so code that runs during static destruction can still look functions up.
    static DefaultRegistry* r = new DefaultRegistry;  // lives to the end of the process
    return *r;
}

}  // namespace

std::optional<Function> Library::newFunction(std::string_view name) const { return registry().find(name); }

std::vector<std::string> Library::functionNames() const { return registry().names(); }

void registerDefaultKernel(std::string name, KernelFunction kernel, std::optional<KernelLayout> layout) {
    registry().put(std::move(name), kernel, std::move(layout));
}

std::optional<VertexFunction> Library::newVertexFunction(std::string_view name) const {
    return registry().findVertex(name);
}

std::optional<FragmentFunction> Library::newFragmentFunction(std::string_view name) const {
    return registry().findFragment(name);
}

void registerDefaultVertexFunction(std::string name, VertexFunction function) {
    registry().findVertex("");  // the shaders register first, so a test's stage replaces theirs
    registry().addVertexFunction(std::move(name), function);
}

void registerDefaultFragmentFunction(std::string name, FragmentFunction function) {
    // Called only for its side effect of loading the shaders; the result is dropped. Without it a
    // later first lookup would load them over the function registered here.
    registry().findFragment("");
    registry().addFragmentFunction(std::move(name), function);
}

}  // namespace gpu
