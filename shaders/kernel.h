// Everything a kernel file needs: vector maths, texture access, colour
// building blocks, the registry its family adds its kernels to, and the
// shorthand for declaring what each kernel reads.
#pragma once

#include <cmath>
#include <vector>

#include "platform/gpu/library.h"
#include "shaders/color_ops.h"
#include "shaders/shader_math.h"
#include "shaders/texture_access.h"

namespace shaders {

// A kernel is registered with what it reads: the textures it reads or
// writes (0 the output, 1 the input, 2 onward whatever else its filter
// binds) and the type it reads at each buffer index. Filters' descriptions
// are checked against it when the filter catalogue is built, and a test
// runs every kernel to hold the declaration to what the code reads:
//
//   registry.add("monochromeKernel", pointKernel<Monochrome>, onFrame({{0, arg::float4}, {1, arg::float1}}));
namespace arg {
inline constexpr auto boolean = gpu::ArgumentType::boolean;
inline constexpr auto float1 = gpu::ArgumentType::float1;
inline constexpr auto float2 = gpu::ArgumentType::float2;
inline constexpr auto float4 = gpu::ArgumentType::float4;
inline constexpr auto int64 = gpu::ArgumentType::int64;
inline constexpr auto float3x3 = gpu::ArgumentType::float3x3;
inline constexpr auto float4x4 = gpu::ArgumentType::float4x4;
}  // namespace arg

// Reads `textures` and `buffers`.
inline gpu::KernelLayout reads(std::vector<int> textures, std::vector<gpu::BufferArgument> buffers = {}) {
    return {std::move(textures), std::move(buffers)};
}
// Writes the output (texture 0) from the input (texture 1) and `buffers`.
inline gpu::KernelLayout onFrame(std::vector<gpu::BufferArgument> buffers = {}) { return reads({0, 1}, std::move(buffers)); }
// The same with a second picture at texture 2.
inline gpu::KernelLayout onFrameAndLayer(std::vector<gpu::BufferArgument> buffers = {}) {
    return reads({0, 1, 2}, std::move(buffers));
}

// A float parameter as a whole number within [lo, hi]; NaN gives lo.
inline int roundedWithin(float v, int lo, int hi) {
    if (!(v >= static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(std::lround(v));
}

}  // namespace shaders
