/*
 * Runs the platform's blur kernels behind the filter interface. Both render calls find a source
 * and a destination texture and hand them to `blur`, which fits the source to the output size if
 * needed, lets the subclass encode its kernel through `encodeBlur`, and waits for the command
 * buffer. Pools, textures and the command queue belong to `resources_`, so a render returns null
 * until the filter has been prepared.
 */
#include "filters/film_effects/platform_blur_filters.h"

#include <algorithm>
#include <cstring>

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
    // The lambda holds its own references to both textures, which keeps them alive until the pass
    // runs.
    pass.run = [fitted, source] {
        const std::size_t pixel = gpu::bytesPerPixel(source->pixelFormat());
        const int copied = std::min(fitted->width(), source->width());
        for (int y = 0; y < fitted->height(); ++y) {
            // Rows below the source read its last row: with a source 3 high and an output 5 high,
            // rows 3 and 4 both read row 2.
            const std::uint8_t* from = source->contents() + std::min(y, source->height() - 1) * source->bytesPerRow();
            std::uint8_t* to = fitted->contents() + y * fitted->bytesPerRow();
            // Copied row by row, since the two textures may differ in bytes per row.
            std::memcpy(to, from, copied * pixel);
            // Repeats the last copied pixel to the right: a source 4 wide in an output 6 wide
            // fills columns 4 and 5 from column 3. A wider source is cut, and this loop does
            // nothing.
            for (int x = copied; x < fitted->width(); ++x) std::memcpy(to + x * pixel, from + (copied - 1) * pixel, pixel);
        }
    };
    buffer.encodeHostPass(std::move(pass));
    return fitted;
}

}  // namespace

PlatformBlurFilter::PlatformBlurFilter(std::string className, float intensity, float threshold)
    : FilterRenderer(intensity, threshold, 15.0f), resources_(className + " (Metal)") {}

void PlatformBlurFilter::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    resources_.prepareFilter(format, hint);
}

void PlatformBlurFilter::prepareTextures() { resources_.prepareTextures(); }

void PlatformBlurFilter::resetFilter() { resources_.resetFilter(); }

bool PlatformBlurFilter::blur(const gpu::TextureRef& source, const gpu::TextureRef& destination) {
    auto buffer = resources_.beginCommandBuffer();
    if (!buffer) return false;
    auto fitted = source;
    // Textures of equal size skip the extra pass, and the blur reads the source directly.
    if (source->width() != destination->width() || source->height() != destination->height()) {
        fitted = fittedSource(*buffer, *metalDevice(), source, destination->width(), destination->height());
        if (!fitted) return false;
    }
    // Encoded after the fitting pass in the same buffer, because the blur reads what that pass
    // writes.
    encodeBlur(*buffer, fitted, destination);
    buffer->commit();
    buffer->waitUntilCompleted();
    return true;
}

pix::PixelBufferRef PlatformBlurFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    // Unlike `renderTexture`, this path also needs the pool and the texture cache, as input and
    // output are pixel buffers that must be wrapped as textures.
    if (!isPrepared() || !outputPixelBufferPool() || !input) return nullptr;
    auto output = resources_.claimOutputBuffer();
    if (!output || !textureCache()) return nullptr;
    auto source = resources_.textureOf(input);
    auto destination = source ? resources_.textureOf(output) : nullptr;
    if (!destination || !blur(source, destination)) return nullptr;
    return output;
}

gpu::TextureRef PlatformBlurFilter::renderTexture(const gpu::TextureRef& input) {
    if (!isPrepared() || !input) return nullptr;
    auto output = resources_.outputTextureFor(input);
    if (!output || !blur(input, output)) return nullptr;
    return output;
}

std::optional<float> GaussianBlurFilter::kernelSigma() const {
    return _kernel ? std::optional<float>(_kernel->sigma()) : std::nullopt;
}

void GaussianBlurFilter::encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                                    const gpu::TextureRef& destination) {
    float sigma = renderValues().intensity;
    // The comparison is exact, so any change of `intensity`, say from 33.0 to 32.9, makes a new
    // kernel, while an unchanged value reuses the old one.
    if (!_kernel || !(_kernel->sigma() == sigma)) _kernel.emplace(metalDevice(), sigma);
    _kernel->encode(commandBuffer, source, destination);
}

void BoxBlurFilter::encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                               const gpu::TextureRef& destination) {
    // One kernel serves every render, as its size is constant. Both sides are odd, so the window
    // reaches 12 pixels left and right and 32 up and down.
    if (!_kernel) _kernel.emplace(metalDevice(), kernelWidth, kernelHeight);
    _kernel->encode(commandBuffer, source, destination);
}

}  // namespace quorin
