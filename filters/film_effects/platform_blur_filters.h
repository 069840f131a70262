// The two blur effects that run the platform's own image kernels instead of
// a kernel of the shader library: GaussianBlurFilter and BoxBlurFilter.
// They follow the filter contract like every effect (pool, texture cache,
// lazily made command queue, output texture, the same messages), encode
// the platform blur straight into a command buffer, and wait for it before
// they return. Edges are clamped: pixels past the border repeat it.
#pragma once

#include <optional>
#include <string>

#include "filters/core/filter_renderer.h"
#include "filters/core/filter_resources.h"
#include "filters/core/metal_value_types.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/image_kernels.h"

namespace quorin {

class PlatformBlurFilter : public FilterRenderer {
public:
    const std::string& description() const override { return resources_.description(); }
    bool isPrepared() const override { return resources_.isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void prepareTextures() override;
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override;
    void resetFilter() override;
    pix::FormatDescriptionRef outputFormatDescription() const override { return resources_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return resources_.inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;

    // Held for the filter's owners; the blur reads neither.
    foundation::Field<float> blurSize{0.0f};
    foundation::Field<QuorinMetalPosition> blurCenter{QuorinMetalPosition::center};

    const gpu::DeviceRef& metalDevice() const { return resources_.metalDevice(); }
    const gpu::TextureCacheRef& textureCache() const { return resources_.textureCache(); }
    const pix::PixelBufferPoolRef& outputPixelBufferPool() const { return resources_.outputPixelBufferPool(); }
    const gpu::TextureRef& outputTexture() const { return resources_.outputTexture(); }

protected:
    PlatformBlurFilter(std::string className, float intensity, float threshold);
    // Encodes the blur of `source` into `destination` (same size and format).
    virtual void encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                            const gpu::TextureRef& destination) = 0;

private:
    // Commits the blur of `source` into `destination` and waits for it.
    bool blur(const gpu::TextureRef& source, const gpu::TextureRef& destination);

    FilterResources resources_;
};

// A Gaussian blur whose standard deviation, in pixels, is `intensity`
// (33.0). The platform kernel is made at the first render and made again
// whenever `intensity` has changed since, so a new strength takes effect at
// the next frame.
class GaussianBlurFilter : public PlatformBlurFilter {
public:
    GaussianBlurFilter() : PlatformBlurFilter("GaussianBlurFilter", 33.0f, 0.2f) {}

    // The sigma of the kernel the last render used; none before the first.
    std::optional<float> kernelSigma() const;

protected:
    void encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                    const gpu::TextureRef& destination) override;

private:
    std::optional<gpu::GaussianBlur> _kernel;
};

// The mean of a window 25 pixels wide and 65 high centred on each pixel,
// whatever its parameters hold.
class BoxBlurFilter : public PlatformBlurFilter {
public:
    static constexpr int kernelWidth = 25;
    static constexpr int kernelHeight = 65;

    BoxBlurFilter() : PlatformBlurFilter("BoxBlurFilter", 10.0f, 10.0f) {}

protected:
    void encodeBlur(gpu::CommandBuffer& commandBuffer, const gpu::TextureRef& source,
                    const gpu::TextureRef& destination) override;

private:
    std::optional<gpu::BoxBlur> _kernel;
};

}  // namespace quorin
