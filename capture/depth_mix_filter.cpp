/*
 * Runs the mixing kernel over an image, its effect and a depth map, either through the filter
 * skeleton or with a command buffer encoded here. On the pixel buffer path the skeleton asks back
 * for the depth texture and the constants, so the depth texture waits in a member during that
 * call. The texture path binds the same textures in the same order and shares the code for the
 * constants. Both take the depth texture from the skeleton's cache, so a prepare call has to come
 * first. The depth range is measured separately on the CPU, and nothing here copies it into the
 * kernel's parameters.
 */
#include "capture/depth_mix_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/foundation/console.h"
#include "platform/gpu/half_float.h"

namespace quorin {

namespace {

// Depth and disparity maps of the same float width are read alike, so either passes. The check
// keeps depthAt from stepping through a row with the wrong pixel size.
bool matches(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    auto f = depth.format();
    if (format == DepthTextureFormat::r32Float)
        return f == pix::PixelFormat::depthFloat32 || f == pix::PixelFormat::disparityFloat32;
    return f == pix::PixelFormat::depthFloat16 || f == pix::PixelFormat::disparityFloat16;
}

// Checks nothing itself: the format must have passed matches and x and y must lie inside the map.
// Pixel 10 is read at byte 40 of the row for 32-bit floats and at byte 20 for 16-bit ones. memcpy
// avoids any demand on the alignment of the row.
float depthAt(const pix::PixelBuffer& depth, DepthTextureFormat format, int x, int y) {
    const std::uint8_t* row = depth.row(y);
    if (format == DepthTextureFormat::r32Float) {
        float v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    std::uint16_t h;
    std::memcpy(&h, row + x * 2, 2);
    return gpu::halfToFloat(h);
}

}  // namespace

std::optional<DepthTextureFormat> depthTextureFormat(pix::PixelFormat format) {
    switch (format) {
        case pix::PixelFormat::depthFloat32:
        case pix::PixelFormat::disparityFloat32: return DepthTextureFormat::r32Float;
        case pix::PixelFormat::depthFloat16:
        case pix::PixelFormat::disparityFloat16: return DepthTextureFormat::r16Float;
        default: return std::nullopt;
    }
}

// Visits every pixel on the CPU, so the cost grows with the map's size. A map holding 0.5, NaN and
// 2.0 gives 0.5 and 2.0, which as kernel parameters is an offset of 0.5 and a range of 1.5.
std::optional<std::pair<float, float>> minMaxDepthValues(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    if (!matches(depth, format)) return std::nullopt;
    // Starting from the opposite infinities lets the first finite value set both ends.
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int y = 0; y < depth.height(); ++y)
        for (int x = 0; x < depth.width(); ++x) {
            float v = depthAt(depth, format, x, y);
            if (!std::isfinite(v)) continue;  // holes in the map carry no depth
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // Still crossed means that no finite value was seen. A flat map passes, with both ends equal.
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

DepthMixFilter::DepthMixFilter() : skeleton_("DepthMixFilter", "depthMixKernel") {}

void DepthMixFilter::prepare(const pix::FormatDescriptionRef& input, int retainedBufferCountHint) {
    skeleton_.prepareFilter(input, retainedBufferCountHint);
}

// Null before a prepare call and after a reset, when there is no cache. After a failed creation
// the cache is flushed, so that entries no longer in use are not kept for the next attempt.
gpu::TextureRef DepthMixFilter::depthTexture(const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    const auto& cache = skeleton_.textureCache();
    if (!cache || !depth) return nullptr;
    const auto textureFormat = format == DepthTextureFormat::r32Float ? gpu::PixelFormat::oneComponentFloat32
                                                                      : gpu::PixelFormat::oneComponentFloat16;
    auto texture = cache->createTexture(depth, textureFormat, depth->width(), depth->height());
    if (!texture) cache->flush();
    return texture;
}

std::vector<gpu::TextureRef> DepthMixFilter::extraTextures(const std::vector<gpu::TextureRef>&) {
    // Set by render just before it hands over to the skeleton; outside that call it is null.
    return {pendingDepth_};
}

void DepthMixFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    // The values are copied to plain locals because setBytes takes an address and a size, which
    // must be those of the bare float and not of its Field. The indices 0 to 2 have to agree with
    // the kernel's buffer arguments.
    const auto parameters = depthRenderParameters;
    const float intensityValue = intensity, flip = flipValue;
    encoder.setBytes(&parameters, sizeof parameters, 0);
    encoder.setBytes(&intensityValue, sizeof intensityValue, 1);
    encoder.setBytes(&flip, sizeof flip, 2);
}

pix::PixelBufferRef DepthMixFilter::render(const pix::PixelBufferRef& camera, const pix::PixelBufferRef& effect,
                                           const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    if (!isPrepared() || !computePipelineState()) return nullptr;
    // An effect of another size would be mixed in at the wrong places.
    if (!camera || !effect || effect->width() != camera->width() || effect->height() != camera->height())
        return nullptr;
    // Being a member, it allows one render at a time on a filter.
    pendingDepth_ = depthTexture(depth, format);
    if (!pendingDepth_) return nullptr;
    // Output, camera and effect textures, the depth map's after them.
    auto out = skeleton_.renderPixelBuffer({camera, effect}, *this);
    // Released so that the filter does not hold on to the depth map between frames.
    pendingDepth_ = nullptr;
    return out;
}

// Returns once the work is committed, without waiting for the GPU. The result is the filter's own
// texture, so the next call with an input of the same size and format writes over it.
gpu::TextureRef DepthMixFilter::renderTexture(const gpu::TextureRef& input, const gpu::TextureRef& effect,
                                              const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    const auto& pipeline = computePipelineState();
    if (!isPrepared() || !input || !pipeline) return nullptr;
    // The texture is kept across resets; one made for another size or format
    // would show a part of the image or misread it, so it is made again.
    if (!outputTexture_ || outputTexture_->width() != input->width() || outputTexture_->height() != input->height() ||
        outputTexture_->pixelFormat() != input->pixelFormat()) {
        auto made = skeleton_.metalDevice()->newTexture({input->pixelFormat(), input->width(), input->height(),
                                                         gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        if (!made) {
            foundation::error("can not create outputTexture");
            return nullptr;
        }
        // Replaced just after a successful creation; a failure leaves the earlier texture in
        // place.
        outputTexture_ = std::move(made);
    }
    auto depthMap = depthTexture(depth, format);
    if (!depthMap) return nullptr;

    auto buffer = skeleton_.beginCommandBuffer();
    if (!buffer) return nullptr;
    auto encoder = buffer->computeCommandEncoder();
    if (!encoder) {
        skeleton_.reportNoCommandQueue();
        return nullptr;
    }
    encoder->setLabel("DepthMixFilter");
    encoder->setComputePipelineState(pipeline);
    // The binding order must stay the same as on the pixel buffer path, because both run the same
    // kernel.
    encoder->setTexture(outputTexture_, 0);
    encoder->setTexture(input, 1);
    encoder->setTexture(effect, 2);
    encoder->setTexture(depthMap, 3);
    encodeParameters(*encoder);
    const auto threads = filterThreadsPerThreadgroup(*pipeline);
    encoder->dispatchThreadgroups(filterThreadgroups(input->width(), input->height(), threads), threads);
    encoder->endEncoding();
    buffer->commit();
    return outputTexture_;
}

}  // namespace quorin
