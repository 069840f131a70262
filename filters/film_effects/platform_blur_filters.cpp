#include "filters/film_effects/platform_blur_filters.h"

#include <algorithm>
#include <cstring>

#include "filters/core/filter_output_pool.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// A texture of `width` x `height` holding `source` with its edges repeated
// outward (or cut), made by a pass of its own: the blur then covers the
// whole output even when the input has another size.
gpu::TextureRef fittedSource(gpu::CommandBuffer& buffer, const gpu::Device& device, const gpu::TextureRef& source,
                             int width, int height) {
    auto fitted = device.newTexture({source->pixelFormat(), width, height,
                                     gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    if (!fitted) return nullptr;
    gpu::HostPass pass;
    pass.label = "fit";
    pass.name = "clampedCopy";
    pass.textures = {{0, fitted}, {1, source}};
    pass.run = [fitted, source] {
        const std::size_t pixel = gpu::bytesPerPixel(source->pixelFormat());
        const int copied = std::min(fitted->width(), source->width());
        for (int y = 0; y < fitted->height(); ++y) {
            const std::uint8_t* from = source->contents() + std::min(y, source->height() - 1) * source->bytesPerRow();
            std::uint8_t* to = fitted->contents() + y * fitted->bytesPerRow();
            std::memcpy(to, from, copied * pixel);
            for (int x = copied; x < fitted->width(); ++x) std::memcpy(to + x * pixel, from + (copied - 1) * pixel, pixel);
        }
    };
    buffer.encodeHostPass(std::move(pass));
    return fitted;
}

}  // namespace

PlatformBlurFilter::PlatformBlurFilter(std::string className, float intensity, float threshold)
    : FilterRenderer(intensity, threshold, 15.0f),
      description_(className + " (Metal)"),
      metalDevice_(gpu::Device::systemDefault()) {}

void PlatformBlurFilter::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    resetFilter();
    auto made = makeFilterOutputPool(format, hint);
    outputPixelBufferPool_ = made.pool;
    outputFormatDescription_ = made.outputFormatDescription;
    if (!outputPixelBufferPool_) return;
    inputFormatDescription_ = format;
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

void PlatformBlurFilter::prepareTextures() {
    resetFilter();
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

void PlatformBlurFilter::resetFilter() {
    outputPixelBufferPool_.reset();
    outputFormatDescription_.reset();
    inputFormatDescription_.reset();
    textureCache_.reset();
    isPrepared_ = false;
    outputTexture_.reset();
}

gpu::CommandQueueRef PlatformBlurFilter::commandQueue() {
    if (!commandQueue_) commandQueue_ = metalDevice_->newCommandQueue();
    return *commandQueue_;
}

gpu::CommandBufferRef PlatformBlurFilter::beginBlur() {
    gpu::CommandBufferRef buffer;
    if (auto queue = commandQueue()) buffer = queue->commandBuffer();
    if (!buffer) {
        foundation::print("Failed to create a Metal command queue.");
        if (textureCache_) textureCache_->flush();
    }
    return buffer;
}

pix::PixelBufferRef PlatformBlurFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    if (!isPrepared_ || !outputPixelBufferPool_ || !input) return nullptr;
    auto output = outputPixelBufferPool_->createPixelBuffer();
    if (!output) {
        foundation::print("Allocation failure: Could not get pixel buffer from pool. (" + description_ + ")");
        return nullptr;
    }
    if (!textureCache_) return nullptr;
    auto source = textureCache_->createTexture(input, gpu::PixelFormat::bgra8Unorm, input->width(), input->height());
    auto destination =
        source ? textureCache_->createTexture(output, gpu::PixelFormat::bgra8Unorm, output->width(), output->height())
               : nullptr;
    if (!destination) {
        textureCache_->flush();
        return nullptr;
    }
    auto buffer = beginBlur();
    if (!buffer) return nullptr;
    if (source->width() != destination->width() || source->height() != destination->height()) {
        source = fittedSource(*buffer, *metalDevice_, source, destination->width(), destination->height());
        if (!source) return nullptr;
    }
    encodeBlur(*buffer, source, destination);
    buffer->commit();
    buffer->waitUntilCompleted();
    return output;
}

gpu::TextureRef PlatformBlurFilter::renderTexture(const gpu::TextureRef& input) {
    if (!isPrepared_ || !input) return nullptr;
    // An output texture of another size or format would not match the
    // blur's source: make it again for this input.
    if (!outputTexture_ || outputTexture_->width() != input->width() || outputTexture_->height() != input->height() ||
        outputTexture_->pixelFormat() != input->pixelFormat()) {
        outputTexture_ = metalDevice_->newTexture({input->pixelFormat(), input->width(), input->height(),
                                                   gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        if (!outputTexture_) {
            foundation::print("can not create outputTexture");
            return nullptr;
        }
    }
    auto buffer = beginBlur();
    if (!buffer) return nullptr;
    encodeBlur(*buffer, input, outputTexture_);
    buffer->commit();
    buffer->waitUntilCompleted();
    return outputTexture_;
}

std::optional<float> GaussianBlurFilter::kernelSigma() const {
    return kernel_ ? std::optional<float>(kernel_->sigma()) : std::nullopt;
}

void GaussianBlurFilter::encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                                    const gpu::TextureRef& destination) {
    float sigma = intensity;
    if (!kernel_ || !(kernel_->sigma() == sigma)) kernel_.emplace(metalDevice(), sigma);
    kernel_->encode(commandBuffer, source, destination);
}

void BoxBlurFilter::encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                               const gpu::TextureRef& destination) {
    if (!kernel_) kernel_.emplace(metalDevice(), kernelWidth, kernelHeight);
    kernel_->encode(commandBuffer, source, destination);
}

}  // namespace quorin
