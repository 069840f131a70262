// Drawing a textured quad into a render target: the one kind of render pass
// the views need. A render pipeline pairs a vertex stage and a fragment
// stage registered by name in the shader library (shaders/); a render
// encoder binds the vertex bytes, the fragment texture and a sampler, and
// a draw of a four-vertex triangle strip becomes a pass of the command
// buffer that rasterises the quad band by band on the compute threads.
// Pixels of the target outside the quad take the pass's clear colour.
//
// The quad is a parallelogram (vertex 3 = 1 + 2 - 0), as an aspect-fitted
// picture is. Left out: other primitives, blending, depth, multisampling,
// render targets other than 8-bit BGRA.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/expected.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/render_stages.h"
#include "platform/gpu/texture.h"

namespace gpu {

using SamplerStateRef = std::shared_ptr<const SamplerDescriptor>;

struct RenderPipelineDescriptor {
    std::string vertexFunctionName, fragmentFunctionName;  // for traces
    VertexFunction vertexFunction = nullptr;
    FragmentFunction fragmentFunction = nullptr;
    PixelFormat colorAttachmentPixelFormat = PixelFormat::invalid;
};

class RenderPipelineState {
public:
    explicit RenderPipelineState(RenderPipelineDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    const RenderPipelineDescriptor& descriptor() const { return descriptor_; }

private:
    RenderPipelineDescriptor descriptor_;
};
using RenderPipelineRef = std::shared_ptr<const RenderPipelineState>;

// A pipeline needs both stages and a BGRA attachment; otherwise the error
// says which is missing.
foundation::Expected<RenderPipelineRef, std::string> makeRenderPipelineState(RenderPipelineDescriptor descriptor);

struct RenderPassDescriptor {
    TextureRef colorAttachment;                   // BGRA, written whole
    std::array<float, 4> clearColor{0, 0, 0, 1};  // red, green, blue, alpha
};

class RenderCommandEncoder {
public:
    RenderCommandEncoder(CommandBufferRef owner, RenderPassDescriptor pass);

    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    void setRenderPipelineState(RenderPipelineRef pipeline) { pipeline_ = std::move(pipeline); }
    // Out-of-range indices are ignored.
    void setVertexBytes(const void* bytes, std::size_t length, int index);
    void setFragmentTexture(TextureRef texture, int index);
    void setFragmentSamplerState(SamplerStateRef sampler, int index);
    // Four vertices from `start` as a triangle strip; without a pipeline,
    // a target or a texture it only clears the target.
    void drawTriangleStrip(int start, int count);
    void endEncoding();

private:
    CommandBufferRef owner_;
    RenderPassDescriptor pass_;
    std::string label_;
    RenderPipelineRef pipeline_;
    std::array<std::vector<std::uint8_t>, 4> vertexBytes_;
    TextureRef texture_;
    SamplerStateRef sampler_;
    bool ended_ = false;
};
using RenderCommandEncoderRef = std::shared_ptr<RenderCommandEncoder>;

// None under Fault::renderEncoder, after commit, or without an attachment.
RenderCommandEncoderRef makeRenderCommandEncoder(const CommandBufferRef& buffer, RenderPassDescriptor pass);

// Rows rowBegin to rowEnd of `target` (BGRA): the quad of `vertices`,
// coloured by `fragment` from `texture`; `clear` (BGRA in memory) outside.
// The passes above and views drawing on their own thread share it.
void rasteriseQuad(const std::array<QuadVertex, 4>& vertices, FragmentFunction fragment, const Texture& texture,
                   const SamplerDescriptor& sampler, std::uint8_t* target, int width, int height,
                   std::size_t bytesPerRow, std::uint32_t clear, int rowBegin, int rowEnd);

}  // namespace gpu
