// The skeleton every compute filter runs on: the filter's resources (pool,
// texture cache, command queue, output texture), the kernel's pipeline, and
// the one pass of a render. A filter owns one and adds what its pass binds beyond
// the output (texture 0) and its inputs (textures 1, 2, ...) through
// FilterPassBindings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/core/filter_resources.h"

namespace quorin {

class FilterPassBindings {
public:
    // Textures bound after the inputs, in order; a null entry leaves its
    // index unbound. Made after the frame textures, before the command queue.
    virtual std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) = 0;
    // The parameters, by buffer index.
    virtual void encodeParameters(gpu::ComputeCommandEncoder& encoder) = 0;

protected:
    ~FilterPassBindings() = default;
};

class FilterSkeleton : public FilterResources {
public:
    // Takes the default device and builds the kernel's pipeline. A kernel
    // that cannot be had prints "Could not create pipeline state: " and the
    // reason; the filter then exists without a pipeline and renders nothing.
    // Passes are labelled `encoderLabel`, or the class name when it is empty.
    FilterSkeleton(std::string_view className, std::string_view kernel, std::string_view encoderLabel = {});

    const std::string& className() const { return className_; }

    // One pass from `inputs` (BGRA buffers, bound from texture 1) into a
    // new buffer of the pool; the grid follows the first input.
    pix::PixelBufferRef renderPixelBuffer(const std::vector<pix::PixelBufferRef>& inputs,
                                          FilterPassBindings& bindings);
    // One pass from `input` into outputTexture(), which is made again
    // whenever the input's size or pixel format differs from it.
    gpu::TextureRef renderTexture(const gpu::TextureRef& input, FilterPassBindings& bindings);

    // Turns image file bytes into a texture; none when they do not decode.
    gpu::TextureRef loadLookupTexture(const foundation::Data& data) const;

    const gpu::ComputePipelineRef& computePipelineState() const { return computePipelineState_; }

private:
    // Takes a command buffer and an encoder; prints the queue message and
    // flushes the cache when either is missing.
    struct Encoding {
        gpu::CommandBufferRef buffer;
        gpu::ComputeCommandEncoderRef encoder;
    };
    std::optional<Encoding> beginPass();
    // Binds output, inputs, extras and parameters, dispatches and commits.
    bool encodePass(const gpu::TextureRef& output, const std::vector<gpu::TextureRef>& inputs,
                    const std::vector<gpu::TextureRef>& extras, FilterPassBindings& bindings);

    std::string className_;
    std::string encoderLabel_;
    gpu::ComputePipelineRef computePipelineState_;
};

// Threads per threadgroup (execution width by as many rows as the thread
// limit allows) and threadgroups covering width x height, rounded up.
gpu::Size filterThreadsPerThreadgroup(const gpu::ComputePipelineState& pipeline);
gpu::Size filterThreadgroups(int width, int height, gpu::Size threadsPerThreadgroup);

}  // namespace quorin
