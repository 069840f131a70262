// The two stages of a render pipeline as the shader library registers them
// (render_pipeline.h draws with them): a vertex stage that places the four
// corners of a quad, and a fragment stage that colours runs of pixels.
#pragma once

#include <cstdint>

#include "platform/gpu/kernel.h"
#include "platform/gpu/texture.h"

namespace gpu {

enum class SamplerMinMagFilter { nearest, linear };

// Addresses outside 0 ... 1 clamp to the edge texel (the only mode).
struct SamplerDescriptor {
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::nearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilter::nearest;
};

// What the vertex stage gives each vertex: a clip-space position (x, y in
// -1 ... 1, y up) and a texture coordinate.
struct QuadVertex {
    float position[4];
    float textureCoordinate[2];
};
// The vertex `index` (0 to 3) from the bound vertex bytes.
using VertexFunction = QuadVertex (*)(const KernelArguments& vertexArguments, int index);

// A run of pixels on one row of the target: the texture coordinate of the
// first and its step per pixel; the stage writes `count` BGRA pixels.
struct FragmentSpan {
    float u, v, du, dv;
    int count;
    std::uint8_t* bgra;
};
// Colours one span from the texture bound at fragment index 0.
using FragmentFunction = void (*)(const Texture& texture, const SamplerDescriptor& sampler, const FragmentSpan& span);

}  // namespace gpu
