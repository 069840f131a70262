// What every filter that renders on the device holds between preparation
// and reset: the output pool and the formats it was prepared for, the
// texture cache, a command queue made on first use, and the output texture
// of the texture path. The compute skeleton and the platform blurs both
// stand on it, so they prepare, fail and report alike.
#pragma once

#include <optional>
#include <string>

#include "filters/core/filter_output_pool.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/texture_cache.h"

namespace quorin {

class FilterResources {
public:
    // `description` names the filter in the failure messages.
    explicit FilterResources(std::string description);

    const std::string& description() const { return description_; }
    bool isPrepared() const { return isPrepared_; }

    // Reset, then an output pool for `format`; prepared only when a pool came.
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint,
                       PoolLog log = PoolLog::formatLine);
    // Reset, then ready for the texture path (no pool).
    void prepareTextures();
    void resetFilter();

    // A new buffer of the pool; prints the allocation failure when it is exhausted.
    pix::PixelBufferRef claimOutputBuffer() const;
    // `buffer` as a BGRA texture through the cache; the cache is flushed when none comes.
    gpu::TextureRef textureOf(const pix::PixelBufferRef& buffer) const;
    // The output texture of the texture path, made again whenever `input`'s
    // size or pixel format differs from it; none (with its message) when it
    // cannot be made.
    gpu::TextureRef outputTextureFor(const gpu::TextureRef& input);
    // A command buffer of the filter's queue; prints the queue message and
    // flushes the cache when there is none.
    gpu::CommandBufferRef beginCommandBuffer();
    // The queue message, with the cache flushed: for later steps of a pass
    // that fail the same way.
    void reportNoCommandQueue() const;

    const pix::FormatDescriptionRef& inputFormatDescription() const { return inputFormatDescription_; }
    const pix::FormatDescriptionRef& outputFormatDescription() const { return outputFormatDescription_; }
    const pix::PixelBufferPoolRef& outputPixelBufferPool() const { return outputPixelBufferPool_; }
    const gpu::DeviceRef& metalDevice() const { return metalDevice_; }
    const gpu::TextureCacheRef& textureCache() const { return textureCache_; }
    const gpu::TextureRef& outputTexture() const { return outputTexture_; }

private:
    std::string description_;
    bool isPrepared_ = false;
    pix::FormatDescriptionRef inputFormatDescription_;
    pix::FormatDescriptionRef outputFormatDescription_;
    pix::PixelBufferPoolRef outputPixelBufferPool_;
    gpu::DeviceRef metalDevice_;
    gpu::TextureCacheRef textureCache_;
    std::optional<gpu::CommandQueueRef> commandQueue_;  // made once, also when that failed
    gpu::TextureRef outputTexture_;
};

}  // namespace quorin
