/*
 * Encodes one compute pass that draws one or two window frames over a full-screen frame. The
 * constructor builds the pipeline for a named kernel; prepare must succeed before a mix, because
 * it supplies the output pool. mixWindows then wraps each buffer in a texture, works out the
 * window parameters, and commits a dispatch sized by the full-screen frame. The two mixers at the
 * end differ only in kernel and window count, and a null result means that no mixed frame was
 * made.
 */
#include "multicam/pip_video_mixer.h"

#include "filters/core/filter_skeleton.h"
#include "platform/foundation/console.h"
#include "platform/gpu/device.h"

namespace quorin {

// Position and size use different scales: x = 0.5 on a 1920-wide full frame gives 960, while width
// = 0.25 of a 1280-wide window texture gives 320.
PipWindowParameters pipWindowParameters(const graphics::Rect& window, int fullWidth, int fullHeight, int ownWidth,
                                        int ownHeight) {
    // Single precision, product by product, as the kernel receives them.
    return {static_cast<float>(window.x()) * static_cast<float>(fullWidth),
            static_cast<float>(window.y()) * static_cast<float>(fullHeight),
            static_cast<float>(window.width()) * static_cast<float>(ownWidth),
            static_cast<float>(window.height()) * static_cast<float>(ownHeight)};
}

// Any step that fails leaves computePipelineState_ null but the object constructed; mixWindows
// tests for that before it dispatches.
PipMixerPass::PipMixerPass(std::string description, const char* kernelName) : resources_(std::move(description)) {
    const auto& device = resources_.metalDevice();
    if (!device) return;
    auto library = device->newDefaultLibrary();
    if (!library) return;
    auto function = library->newFunction(kernelName);
    if (!function) return;
    auto pipeline = device->newComputePipelineState(*function);
    if (!pipeline) {
        foundation::error("Could not create compute pipeline state: " + pipeline.error());
        return;
    }
    computePipelineState_ = *pipeline;
}

void PipMixerPass::prepare(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) {
    resources_.prepareFilter(format, retainedBufferCountHint);
}

gpu::TextureRef PipMixerPass::makeTexture(const pix::PixelBufferRef& buffer) const {
    const auto& cache = resources_.textureCache();
    if (!cache) {
        foundation::debug("No texture cache");
        return nullptr;
    }
    // A null buffer takes the same path as a failed creation: error logged, cache flushed, null
    // returned.
    auto texture = buffer ? cache->createTexture(buffer, gpu::PixelFormat::bgra32, buffer->width(), buffer->height())
                          : nullptr;
    if (!texture) {
        foundation::error("Video mixer failed to create preview texture");
        cache->flush();
    }
    return texture;
}

pix::PixelBufferRef PipMixerPass::mixWindows(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef* windows,
                                             int windowCount) {
    const auto& pool = resources_.outputPixelBufferPool();
    if (!isPrepared() || !pool) return nullptr;
    auto output = pool->createPixelBuffer();
    if (!output) {
        foundation::error("Allocation failure: Could not get pixel buffer from pool (" + description() + ")");
        return nullptr;
    }
    auto outputTexture = makeTexture(output);
    if (!outputTexture) return nullptr;
    auto fullTexture = makeTexture(fullScreen);
    if (!fullTexture) return nullptr;
    // Two slots here and in the arrays below, so windowCount must not exceed 2.
    gpu::TextureRef windowTextures[2];
    for (int i = 0; i < windowCount; ++i) {
        windowTextures[i] = makeTexture(windows[i]);
        if (!windowTextures[i]) return nullptr;
    }
    PipWindowParameters parameters[2];
    // Pairs by position: windows[0] uses pipFrame and windows[1] uses pip2Frame.
    const graphics::Rect* frames[2] = {&pipFrame, &pip2Frame};
    for (int i = 0; i < windowCount; ++i)
        parameters[i] = pipWindowParameters(*frames[i], fullTexture->width(), fullTexture->height(),
                                            windowTextures[i]->width(), windowTextures[i]->height());

    // The optional tells "not tried yet" from "tried and got null", so a failed queue creation is
    // not repeated for every frame.
    if (!commandQueue_) commandQueue_ = resources_.metalDevice() ? resources_.metalDevice()->newCommandQueue() : nullptr;
    auto commands = *commandQueue_ ? (*commandQueue_)->commandBuffer() : nullptr;
    auto encoder = commands ? commands->computeCommandEncoder() : nullptr;
    if (!encoder || !computePipelineState_) {
        foundation::error("Failed to create Metal command encoder");
        resources_.textureCache()->flush();
        return nullptr;
    }
    encoder->setLabel("pip Video Mixer");
    encoder->setComputePipelineState(computePipelineState_);
    // The indices must match the kernel's arguments: full screen at 0, windows from 1, output
    // last, which is 3 with two windows and 2 with one. Parameter buffers count from 0.
    encoder->setTexture(fullTexture, 0);
    for (int i = 0; i < windowCount; ++i) encoder->setTexture(windowTextures[i], i + 1);
    encoder->setTexture(outputTexture, windowCount + 1);
    for (int i = 0; i < windowCount; ++i) encoder->setBytes(&parameters[i], sizeof parameters[i], i);
    const auto threads = filterThreadsPerThreadgroup(*computePipelineState_);
    encoder->dispatchThreadgroups(filterThreadgroups(fullTexture->width(), fullTexture->height(), threads), threads);
    encoder->endEncoding();
    commands->commit();
    return output;
}

PiPVideoMixer::PiPVideoMixer() : PipMixerPass("Video Mixer", "reporterMixer") {}

// Both windows are required: a null pip or pip2 makes the whole mix return null.
pix::PixelBufferRef PiPVideoMixer::mix(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef& pip,
                                       const pix::PixelBufferRef& pip2) {
    const pix::PixelBufferRef windows[2] = {pip, pip2};
    return mixWindows(fullScreen, windows, 2);
}

PiPVideoMixer2::PiPVideoMixer2() : PipMixerPass("Video Mixer2", "reporterMixer2") {}

pix::PixelBufferRef PiPVideoMixer2::mix(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef& pip) {
    return mixWindows(fullScreen, &pip, 1);
}

}  // namespace quorin
