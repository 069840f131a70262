// Trace mode: while a TraceRecorder lives, every pass a command buffer runs
// is recorded (label, kernel, textures and bytes by index, grid), so tests
// can assert what a filter bound where. Recorders nest; each sees the passes
// run during its own life, from any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/kernel.h"
#include "platform/gpu/texture.h"

namespace gpu {

struct TracedTexture {
    int index = 0;
    std::string label;
    int width = 0, height = 0;
    PixelFormat pixelFormat = PixelFormat::invalid;
    const Texture* texture = nullptr;         // identity only; may be gone
    const std::uint8_t* contents = nullptr;   // a cache texture's pixel-buffer memory
};

struct TracedBytes {
    int index = 0;
    std::vector<std::uint8_t> bytes;

    // The bytes as a T, when exactly that many were bound.
    template <class T>
    std::optional<T> as() const {
        if (bytes.size() != sizeof(T)) return std::nullopt;
        T v;
        std::memcpy(&v, bytes.data(), sizeof(T));
        return v;
    }
    // The bytes read as consecutive 32-bit floats.
    std::vector<float> floats() const;
};

// A value a kernel read at a buffer index, and its size.
struct TracedRead {
    int index = 0;
    std::size_t bytes = 0;
};

struct TracedPass {
    std::string label;   // the encoder's label
    std::string kernel;  // the pipeline's function, or a platform image kernel's name
    std::vector<TracedTexture> textures;  // by ascending index
    std::vector<TracedBytes> buffers;     // by ascending index
    // What the kernel asked for, bound or not (compute kernels only).
    std::vector<int> texturesRead;        // ascending
    std::vector<TracedRead> buffersRead;  // by ascending index
    Size threadgroups;
    Size threadsPerThreadgroup;

    const TracedTexture* texture(int index) const;
    const TracedBytes* buffer(int index) const;
};

class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<TracedPass> passes() const;
    void clear();

    struct State;

private:
    State* state_;
};

// Called by the runtime for each pass it runs.
bool isTracing();
void recordPass(TracedPass pass);

}  // namespace gpu
