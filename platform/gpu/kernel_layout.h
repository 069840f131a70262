// What a kernel reads, declared beside it where it is registered: the
// texture indices it reads or writes and, for each buffer index it reads,
// the type it reads there. Whoever binds arguments for a kernel (a filter's
// description) can be checked against this before anything renders, and
// the runtime can record what a kernel really read (KernelReads) so that a
// test holds the declaration to the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gpu {

// The kinds of value a kernel reads from a buffer, each of a fixed size:
// boolean 1 byte, float1 4, float2 8, int64 8, float4 16, int64x2 16,
// float3x3 48 (three columns padded to four floats), float4x4 64.
enum class ArgumentType : std::uint8_t { boolean, float1, float2, float4, int64, int64x2, float3x3, float4x4 };

std::size_t argumentSize(ArgumentType type);
std::string_view argumentTypeName(ArgumentType type);

struct BufferArgument {
    int index = 0;
    ArgumentType type = ArgumentType::float1;
    // The kernel has a value of its own for this index when nothing is
    // bound there; a binder may leave it unbound.
    bool optional = false;
};

struct KernelLayout {
    std::vector<int> textures;  // 0 is the output the kernel writes
    std::vector<BufferArgument> buffers;

    bool readsTexture(int index) const;
    const BufferArgument* buffer(int index) const;
};

}  // namespace gpu
