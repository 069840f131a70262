/*
 * Holds the state between preparation and reset, and hands renders their buffers, textures and
 * command buffers. Both preparations start from a reset, so nothing of an earlier format survives.
 * The pixel buffer path needs the pool that prepareFilter makes, while the texture path needs only
 * the prepared flag and its output texture. Failures come back as null.
 */
#include "filters/core/filter_resources.h"

#include "platform/foundation/console.h"

namespace quorin {

FilterResources::FilterResources(std::string description)
    : description_(std::move(description)), metalDevice_(gpu::Device::systemDefault()) {}

void FilterResources::prepareFilter(const pix::FormatDescriptionRef& format, int hint, PoolLog log) {
    resetFilter();
    auto made = makeFilterOutputPool(format, hint, log);
    outputPixelBufferPool_ = made.pool;
    outputFormatDescription_ = made.outputFormatDescription;
    // Without a pool the filter stays as the reset left it: unprepared, with no input format and
    // no cache.
    if (!outputPixelBufferPool_) return;
    inputFormatDescription_ = format;
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

void FilterResources::prepareTextures() {
    resetFilter();
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

// The command queue is left alone, so it outlives every reset and preparation.
void FilterResources::resetFilter() {
    outputPixelBufferPool_.reset();
    outputFormatDescription_.reset();
    inputFormatDescription_.reset();
    textureCache_.reset();
    isPrepared_ = false;
    outputTexture_.reset();
}

pix::PixelBufferRef FilterResources::claimOutputBuffer() const {
    if (!outputPixelBufferPool_) return nullptr;
    auto output = outputPixelBufferPool_->createPixelBuffer();
    if (!output) foundation::error("Allocation failure: Could not get pixel buffer from pool. (" + description_ + ")");
    return output;
}

gpu::TextureRef FilterResources::textureOf(const pix::PixelBufferRef& buffer) const {
    if (!textureCache_) return nullptr;
    auto texture =
        buffer ? textureCache_->createTexture(buffer, gpu::PixelFormat::bgra32, buffer->width(), buffer->height())
               : nullptr;
    if (!texture) textureCache_->flush();
    return texture;
}

// The same texture is returned while size and format match, so a later render overwrites the
// earlier result.
gpu::TextureRef FilterResources::outputTextureFor(const gpu::TextureRef& input) {
    // A texture made for another size or format would be written past its
    // end or misread: make it again for this input.
    if (!outputTexture_ || outputTexture_->width() != input->width() || outputTexture_->height() != input->height() ||
        outputTexture_->pixelFormat() != input->pixelFormat()) {
        outputTexture_ = metalDevice_->newTexture({input->pixelFormat(), input->width(), input->height(),
                                                   gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        if (!outputTexture_) foundation::error("can not create outputTexture");
    }
    return outputTexture_;
}

gpu::CommandBufferRef FilterResources::beginCommandBuffer() {
    // The outer optional records that creation was tried, the inner reference whether it worked. A
    // failed attempt is therefore not repeated, and each later call reports the failure again.
    if (!commandQueue_) commandQueue_ = metalDevice_->newCommandQueue();
    gpu::CommandBufferRef buffer = *commandQueue_ ? (*commandQueue_)->commandBuffer() : nullptr;
    if (!buffer) reportNoCommandQueue();
    return buffer;
}

void FilterResources::reportNoCommandQueue() const {
    foundation::error("Failed to create a Metal command queue.");
    if (textureCache_) textureCache_->flush();
}

}  // namespace quorin
