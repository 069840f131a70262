#include "filters/core/filter_skeleton.h"

#include <algorithm>

#include "platform/foundation/console.h"
#include "platform/gpu/texture_loader.h"

namespace quorin {

FilterSkeleton::FilterSkeleton(std::string_view className, std::string_view kernel, std::string_view encoderLabel)
    : className_(className),
      encoderLabel_(encoderLabel.empty() ? className : encoderLabel),
      description_(std::string(className) + " (Metal)"), metalDevice_(gpu::Device::systemDefault()) {
    auto library = metalDevice_->newDefaultLibrary();
    auto function = library ? library->newFunction(kernel) : std::nullopt;
    if (!function) {
        foundation::print("Could not create pipeline state: " +
                          (library ? "no kernel named \"" + std::string(kernel) + "\" in the default library"
                                   : std::string("no default library")));
        return;
    }
    auto pipeline = metalDevice_->newComputePipelineState(*function);
    if (!pipeline) {
        foundation::print("Could not create pipeline state: " + pipeline.error());
        return;
    }
    computePipelineState_ = *pipeline;
}

void FilterSkeleton::prepareFilter(const pix::FormatDescriptionRef& format, int hint, PoolLog log) {
    resetFilter();
    auto made = makeFilterOutputPool(format, hint, log);
    outputPixelBufferPool_ = made.pool;
    outputFormatDescription_ = made.outputFormatDescription;
    if (!outputPixelBufferPool_) return;
    inputFormatDescription_ = format;
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

void FilterSkeleton::prepareTextures() {
    resetFilter();
    textureCache_ = gpu::TextureCache::create(metalDevice_);
    isPrepared_ = true;
}

void FilterSkeleton::resetFilter() {
    outputPixelBufferPool_.reset();
    outputFormatDescription_.reset();
    inputFormatDescription_.reset();
    textureCache_.reset();
    isPrepared_ = false;
    outputTexture_.reset();
}

gpu::CommandQueueRef FilterSkeleton::commandQueue() {
    if (!commandQueue_) commandQueue_ = metalDevice_->newCommandQueue();
    return *commandQueue_;
}

std::optional<FilterSkeleton::Encoding> FilterSkeleton::beginPass() {
    Encoding encoding;
    if (auto queue = commandQueue()) encoding.buffer = queue->commandBuffer();
    if (encoding.buffer) encoding.encoder = encoding.buffer->computeCommandEncoder();
    if (!encoding.encoder) {
        foundation::print("Failed to create a Metal command queue.");
        if (textureCache_) textureCache_->flush();
        return std::nullopt;
    }
    return encoding;
}

bool FilterSkeleton::encodePass(const gpu::TextureRef& output, const std::vector<gpu::TextureRef>& inputs,
                                const std::vector<gpu::TextureRef>& extras, FilterPassBindings& bindings) {
    auto encoding = beginPass();
    if (!encoding) return false;
    auto& encoder = *encoding->encoder;
    encoder.setLabel(encoderLabel_);
    if (!computePipelineState_) return false;
    encoder.setComputePipelineState(computePipelineState_);
    int index = 0;
    encoder.setTexture(output, index++);
    for (const auto& texture : inputs) encoder.setTexture(texture, index++);
    for (const auto& texture : extras) encoder.setTexture(texture, index++);
    bindings.encodeParameters(encoder);
    // The grid covers the first input, whatever the output's size.
    auto threads = filterThreadsPerThreadgroup(*computePipelineState_);
    encoder.dispatchThreadgroups(filterThreadgroups(inputs[0]->width(), inputs[0]->height(), threads), threads);
    encoder.endEncoding();
    encoding->buffer->commit();
    return true;
}

pix::PixelBufferRef FilterSkeleton::renderPixelBuffer(const std::vector<pix::PixelBufferRef>& inputs,
                                                      FilterPassBindings& bindings) {
    if (!isPrepared_ || !outputPixelBufferPool_ || inputs.empty()) return nullptr;
    auto output = outputPixelBufferPool_->createPixelBuffer();
    if (!output) {
        foundation::print("Allocation failure: Could not get pixel buffer from pool. (" + description_ + ")");
        return nullptr;
    }
    if (!textureCache_) return nullptr;
    std::vector<gpu::TextureRef> inputTextures;
    for (const auto& input : inputs) {
        auto texture = input ? textureCache_->createTexture(input, gpu::PixelFormat::bgra8Unorm, input->width(),
                                                            input->height())
                             : nullptr;
        if (!texture) {
            textureCache_->flush();
            return nullptr;
        }
        inputTextures.push_back(std::move(texture));
    }
    auto outputTexture =
        textureCache_->createTexture(output, gpu::PixelFormat::bgra8Unorm, output->width(), output->height());
    if (!outputTexture) {
        textureCache_->flush();
        return nullptr;
    }
    auto extras = bindings.extraTextures(inputTextures);
    if (!encodePass(outputTexture, inputTextures, extras, bindings)) return nullptr;
    return output;
}

gpu::TextureRef FilterSkeleton::renderTexture(const gpu::TextureRef& input, FilterPassBindings& bindings) {
    if (!isPrepared_ || !input) return nullptr;
    // A texture made for another size or format would be written past its
    // end or misread: make it again for this input.
    if (!outputTexture_ || outputTexture_->width() != input->width() || outputTexture_->height() != input->height() ||
        outputTexture_->pixelFormat() != input->pixelFormat()) {
        outputTexture_ = metalDevice_->newTexture(
            {input->pixelFormat(), input->width(), input->height(),
             gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        if (!outputTexture_) {
            foundation::print("can not create outputTexture");
            return nullptr;
        }
    }
    std::vector<gpu::TextureRef> inputs{input};
    auto extras = bindings.extraTextures(inputs);
    if (!encodePass(outputTexture_, inputs, extras, bindings)) return nullptr;
    return outputTexture_;
}

gpu::TextureRef FilterSkeleton::loadLookupTexture(const foundation::Data& data) const {
    auto texture = gpu::TextureLoader(metalDevice_).newTexture(data);
    return texture ? *texture : nullptr;
}

gpu::Size filterThreadsPerThreadgroup(const gpu::ComputePipelineState& pipeline) {
    // A width of 0 or a limit below the width would make empty threadgroups.
    std::size_t w = std::max<std::size_t>(1, pipeline.threadExecutionWidth());
    std::size_t h = std::max<std::size_t>(1, pipeline.maxTotalThreadsPerThreadgroup() / w);
    return {w, h, 1};
}

gpu::Size filterThreadgroups(int width, int height, gpu::Size threads) {
    auto w = static_cast<std::size_t>(std::max(width, 0)), h = static_cast<std::size_t>(std::max(height, 0));
    return {(w + threads.width - 1) / threads.width, (h + threads.height - 1) / threads.height, 1};
}

}  // namespace quorin
