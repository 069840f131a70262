/*
 * Answers questions about a kernel's declared arguments: the byte size and printable name of an
 * argument type, and whether a layout lists a given texture or buffer index. The lookups are
 * linear searches over the layout's own vectors and change nothing.
 */
#include "platform/gpu/kernel_layout.h"

#include <algorithm>

namespace gpu {

std::size_t argumentSize(ArgumentType type) {
    switch (type) {
    case ArgumentType::boolean: return 1;
    case ArgumentType::float1: return 4;
    case ArgumentType::float2:
    case ArgumentType::int64: return 8;
    case ArgumentType::float4:
    case ArgumentType::int64x2: return 16;
    case ArgumentType::float3x3: return 48;
    case ArgumentType::float4x4: return 64;
    }
    return 0;
}

std::string_view argumentTypeName(ArgumentType type) {
    switch (type) {
    case ArgumentType::boolean: return "bool";
    case ArgumentType::float1: return "float";
    case ArgumentType::float2: return "float2";
    case ArgumentType::float4: return "float4";
    case ArgumentType::int64: return "int64";
    case ArgumentType::int64x2: return "int64x2";
    case ArgumentType::float3x3: return "float3x3";
    case ArgumentType::float4x4: return "float4x4";
    }
    return "?";
}

bool KernelLayout::readsTexture(int index) const {
    return std::find(textures.begin(), textures.end(), index) != textures.end();
}

// Null when the index is not declared. The result points into the buffers vector, so it holds only
// until that vector changes; of duplicate indices the first wins.
const BufferArgument* KernelLayout::buffer(int index) const {
    auto it = std::find_if(buffers.begin(), buffers.end(), [&](const auto& b) { return b.index == index; });
    return it == buffers.end() ? nullptr : &*it;
}

}  // namespace gpu
