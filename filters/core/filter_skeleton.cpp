/*
 * Builds the kernel's pipeline once, then runs one compute pass per render. Both render paths
 * gather their textures first, ask the bindings for extras, and leave the encoding to encodePass,
 * which takes its command buffer and encoder from beginPass. The output is returned only when the
 * pass was committed; any earlier failure gives null.
 */
#include "filters/core/filter_skeleton.h"

#include <algorithm>

#include "platform/foundation/console.h"
#include "platform/gpu/texture_loader.h"

namespace quorin {

FilterSkeleton::FilterSkeleton(std::string_view className, std::string_view kernel, std::string_view encoderLabel)
    : FilterResources(std::string(className) + " (Metal)"),
      className_(className),
      encoderLabel_(encoderLabel.empty() ? className : encoderLabel) {
    // A failure here does not throw: it leaves the pipeline null, and the lookup is not tried
    // again later.
    auto library = metalDevice()->newDefaultLibrary();
    auto function = library ? library->newFunction(kernel) : std::nullopt;
    if (!function) {
        foundation::error("Could not create pipeline state: " +
                          (library ? "no kernel named \"" + std::string(kernel) + "\" in the default library"
                                   : std::string("no default library")));
        return;
    }
    auto pipeline = metalDevice()->newComputePipelineState(*function);
    if (!pipeline) {
        foundation::error("Could not create pipeline state: " + pipeline.error());
        return;
    }
    computePipelineState_ = *pipeline;
}

// A missing encoder is reported like a missing queue; beginCommandBuffer has already reported a
// missing buffer, so that case returns silently.
std::optional<FilterSkeleton::Encoding> FilterSkeleton::beginPass() {
    Encoding encoding;
    encoding.buffer = beginCommandBuffer();
    if (!encoding.buffer) return std::nullopt;
    encoding.encoder = encoding.buffer->computeCommandEncoder();
    if (!encoding.encoder) {
        reportNoCommandQueue();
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
    // One running index numbers all textures. With one input, the output is 0, the input 1 and the
    // extras start at 2; a null extra still uses up its index, so those after it keep their
    // places.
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
    // After prepareTextures there is no pool, so this path gives null although the filter counts
    // as prepared.
    if (!isPrepared() || !outputPixelBufferPool() || inputs.empty()) return nullptr;
    auto output = claimOutputBuffer();
    if (!output || !textureCache()) return nullptr;
    std::vector<gpu::TextureRef> inputTextures;
    for (const auto& input : inputs) {
        auto texture = textureOf(input);
        if (!texture) return nullptr;
        inputTextures.push_back(std::move(texture));
    }
    auto outputTexture = textureOf(output);
    if (!outputTexture) return nullptr;
    // Extras are asked for only once every frame texture exists, so the bindings can rely on
    // non-null inputs.
    auto extras = bindings.extraTextures(inputTextures);
    if (!encodePass(outputTexture, inputTextures, extras, bindings)) return nullptr;
    return output;
}

gpu::TextureRef FilterSkeleton::renderTexture(const gpu::TextureRef& input, FilterPassBindings& bindings) {
    if (!isPrepared() || !input) return nullptr;
    auto output = outputTextureFor(input);
    if (!output) return nullptr;
    std::vector<gpu::TextureRef> inputs{input};
    auto extras = bindings.extraTextures(inputs);
    if (!encodePass(output, inputs, extras, bindings)) return nullptr;
    return output;
}

gpu::TextureRef FilterSkeleton::loadLookupTexture(const foundation::Data& data) const {
    auto texture = gpu::TextureLoader(metalDevice()).newTexture(data);
    return texture ? *texture : nullptr;
}

// With an execution width of 32 and a limit of 512 threads, this gives 32 x 16.
gpu::Size filterThreadsPerThreadgroup(const gpu::ComputePipelineState& pipeline) {
    // A width of 0 or a limit below the width would make empty threadgroups.
    std::size_t w = std::max<std::size_t>(1, pipeline.threadExecutionWidth());
    std::size_t h = std::max<std::size_t>(1, pipeline.maxTotalThreadsPerThreadgroup() / w);
    return {w, h, 1};
}

gpu::Size filterThreadgroups(int width, int height, gpu::Size threads) {
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge unsigned
    // counts. For 1920 x 1080 and groups of 32 x 16 the result is 60 x 68: 1080 / 16 is 67.5, and
    // rounding down would leave the last 8 rows unprocessed.
    auto w = static_cast<std::size_t>(std::max(width, 0)), h = static_cast<std::size_t>(std::max(height, 0));
    return {(w + threads.width - 1) / threads.width, (h + threads.height - 1) / threads.height, 1};
}

}  // namespace quorin
