// What a compute kernel is here: a plain C++ function the runtime calls over
// a band of the dispatch grid, with the textures and bytes a pass bound by
// index. Kernels live in shaders/ and are written on the helpers there; the
// runtime (CommandBuffer::commit) decides the bands and the threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gpu/texture.h"

namespace gpu {

// A size in threads or threadgroups, as dispatches count them.
struct Size {
    std::size_t width = 1, height = 1, depth = 1;
    friend bool operator==(const Size&, const Size&) = default;
};

inline constexpr int maxTextureBindings = 32;
inline constexpr int maxBufferBindings = 32;

// What a pass's kernel asked for, kept while a trace records (trace.h): the
// texture indices it read and the size of the value it read at each buffer
// index, bound or not. Tests hold kernels' declared layouts to it.
struct KernelReads {
    std::atomic<std::uint32_t> textures{0};  // bit i: texture i
    std::array<std::atomic<std::uint32_t>, maxBufferBindings> bufferBytes{};

    void noteTexture(int index) { textures.fetch_or(1u << index, std::memory_order_relaxed); }
    void noteBuffer(int index, std::size_t bytes) {
        auto& slot = bufferBytes[static_cast<std::size_t>(index)];
        auto size = static_cast<std::uint32_t>(bytes);
        std::uint32_t seen = slot.load(std::memory_order_relaxed);
        while (seen < size && !slot.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
};

// Everything one pass bound. Unbound indices hold no texture and no bytes.
struct KernelArguments {
    std::array<Texture*, maxTextureBindings> textures{};
    std::array<const std::uint8_t*, maxBufferBindings> buffers{};
    std::array<std::size_t, maxBufferBindings> bufferLengths{};
    Size threadsPerGrid;  // threadgroups times threads per threadgroup
    KernelReads* reads = nullptr;  // only while tracing

    Texture* texture(int index) const {
        if (index < 0 || index >= maxTextureBindings) return nullptr;
        if (reads) reads->noteTexture(index);
        return textures[static_cast<std::size_t>(index)];
    }
    // The value bound at `index`, or `fallback` when fewer bytes than a T
    // were bound there.
    template <class T>
    T value(int index, T fallback = T{}) const {
        if (index < 0 || index >= maxBufferBindings) return fallback;
        if (reads) reads->noteBuffer(index, sizeof(T));
        auto i = static_cast<std::size_t>(index);
        if (!buffers[i] || bufferLengths[i] < sizeof(T)) return fallback;
        T v;
        std::memcpy(&v, buffers[i], sizeof(T));
        return v;
    }
};

// A rectangle of grid positions, [x0, x1) x [y0, y1).
struct GridRegion {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

using KernelFunction = void (*)(const KernelArguments& arguments, const GridRegion& region);

}  // namespace gpu
