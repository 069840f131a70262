#include "capture/depth_mix_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "filters/core/filter_skeleton.h"
#include "platform/foundation/console.h"
#include "platform/gpu/half_float.h"

namespace quorin {

namespace {

bool matches(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    auto f = depth.format();
    if (format == DepthTextureFormat::r32Float)
        return f == pix::PixelFormat::depthFloat32 || f == pix::PixelFormat::disparityFloat32;
    return f == pix::PixelFormat::depthFloat16 || f == pix::PixelFormat::disparityFloat16;
}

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

std::optional<std::pair<float, float>> minMaxDepthValues(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    if (!matches(depth, format)) return std::nullopt;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int y = 0; y < depth.height(); ++y)
        for (int x = 0; x < depth.width(); ++x) {
            float v = depthAt(depth, format, x, y);
            if (!std::isfinite(v)) continue;  // holes in the map carry no depth
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

DepthMixFilter::DepthMixFilter() : device_(gpu::Device::systemDefault()) {
    auto library = device_->newDefaultLibrary();
    auto function = library ? library->newFunction("depthMixKernel") : std::nullopt;
    if (!function) {
        foundation::print("Could not create pipeline state: no kernel named \"depthMixKernel\" in the default library");
        return;
    }
    auto pipeline = device_->newComputePipelineState(*function);
    if (!pipeline) {
        foundation::print("Could not create pipeline state: " + pipeline.error());
        return;
    }
    pipeline_ = *pipeline;
}

const std::string& DepthMixFilter::description() const {
    static const std::string text = "DepthMixFilter (Metal)";
    return text;
}

void DepthMixFilter::prepare(const pix::FormatDescriptionRef& input, int retainedBufferCountHint) {
    reset();
    pool_ = makeFilterOutputPool(input, retainedBufferCountHint);
    if (!pool_.pool) return;
    inputFormat_ = input;
    textureCache_ = gpu::TextureCache::create(device_);
    prepared_ = true;
}

void DepthMixFilter::prepareTextures() {
    reset();
    textureCache_ = gpu::TextureCache::create(device_);
    prepared_ = true;
}

void DepthMixFilter::reset() {
    pool_ = {};
    inputFormat_ = nullptr;
    textureCache_ = nullptr;
    prepared_ = false;
}

gpu::TextureRef DepthMixFilter::depthTexture(const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    if (!depth) return nullptr;
    return textureCache_->createTexture(depth, static_cast<gpu::PixelFormat>(format), depth->width(), depth->height());
}

bool DepthMixFilter::encode(const gpu::TextureRef& output, const gpu::TextureRef& image, const gpu::TextureRef& effect,
                            const gpu::TextureRef& depth) {
    if (!commandQueue_) commandQueue_ = device_->newCommandQueue();
    gpu::CommandBufferRef buffer = *commandQueue_ ? (*commandQueue_)->commandBuffer() : nullptr;
    gpu::ComputeCommandEncoderRef encoder = buffer ? buffer->computeCommandEncoder() : nullptr;
    if (!encoder) {
        foundation::print("Failed to create a Metal command queue.");
        if (textureCache_) textureCache_->flush();
        return false;
    }
    encoder->setLabel("DepthMixFilter");
    encoder->setComputePipelineState(pipeline_);
    encoder->setTexture(output, 0);
    encoder->setTexture(image, 1);
    encoder->setTexture(effect, 2);
    encoder->setTexture(depth, 3);
    const auto parameters = depthRenderParameters;
    const float intensityValue = intensity, flip = flipValue;
    encoder->setBytes(&parameters, sizeof parameters, 0);
    encoder->setBytes(&intensityValue, sizeof intensityValue, 1);
    encoder->setBytes(&flip, sizeof flip, 2);
    const auto threads = filterThreadsPerThreadgroup(*pipeline_);
    encoder->dispatchThreadgroups(filterThreadgroups(image->width(), image->height(), threads), threads);
    encoder->endEncoding();
    buffer->commit();
    return true;
}

pix::PixelBufferRef DepthMixFilter::render(const pix::PixelBufferRef& camera, const pix::PixelBufferRef& effect,
                                           const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    if (!prepared_ || !pool_.pool || !pipeline_) return nullptr;
    // An effect of another size would be mixed in at the wrong places.
    if (!camera || !effect || !depth || effect->width() != camera->width() || effect->height() != camera->height())
        return nullptr;
    auto out = pool_.pool->createPixelBuffer();
    if (!out) {
        foundation::print("Allocation failure: Could not get pixel buffer from pool. (" + description() + ")");
        return nullptr;
    }
    if (!textureCache_) return nullptr;
    const auto bgra = gpu::PixelFormat::bgra8Unorm;
    auto image = textureCache_->createTexture(camera, bgra, camera->width(), camera->height());
    auto output = image ? textureCache_->createTexture(out, bgra, out->width(), out->height()) : nullptr;
    auto effectTexture = output ? textureCache_->createTexture(effect, bgra, effect->width(), effect->height()) : nullptr;
    auto depthMap = effectTexture ? depthTexture(depth, format) : nullptr;
    if (!depthMap) {
        textureCache_->flush();
        return nullptr;
    }
    if (!encode(output, image, effectTexture, depthMap)) return nullptr;
    return out;
}

gpu::TextureRef DepthMixFilter::renderTexture(const gpu::TextureRef& input, const gpu::TextureRef& effect,
                                              const pix::PixelBufferRef& depth, DepthTextureFormat format) {
    if (!prepared_ || !input || !pipeline_) return nullptr;
    // The texture is kept across resets; one made for another size or format
    // would show a part of the image or misread it, so it is made again.
    if (!outputTexture_ || outputTexture_->width() != input->width() || outputTexture_->height() != input->height() ||
        outputTexture_->pixelFormat() != input->pixelFormat()) {
        auto made = device_->newTexture({input->pixelFormat(), input->width(), input->height(),
                                         gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        if (!made) {
            foundation::print("can not create outputTexture");
            return nullptr;
        }
        outputTexture_ = std::move(made);
    }
    if (!textureCache_) return nullptr;
    auto depthMap = depthTexture(depth, format);
    if (!depthMap) {
        textureCache_->flush();
        return nullptr;
    }
    if (!encode(outputTexture_, input, effect, depthMap)) return nullptr;
    return outputTexture_;
}

}  // namespace quorin
