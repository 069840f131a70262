// The photo editor's basic adjustments on a texture, in one pass of
// "adjustKernel" with the "willowMap" colour table. The owner sets the
// values from its edit model before each render; the filter reads nothing
// else. Texture path only: there is no pixel-buffer path and no pool.
//
// White balance arrives in kelvin (0: not set) and tint as the panel gives
// it; both are converted for the kernel as they are bound, never in the
// fields, so two renders with the same fields bind the same bytes.
#pragma once

#include <string>

#include "filters/core/filter_skeleton.h"
#include "filters/core/metal_value_types.h"

namespace quorin {

class AdjustsFilter : private FilterPassBindings {
public:
    // Builds the pipeline; without one ("Could not create pipeline state: ")
    // nothing renders.
    AdjustsFilter();

    const std::string& description() const { return skeleton_.description(); }
    bool isPrepared() const { return skeleton_.isPrepared(); }
    // Reset, then a texture cache; prepared.
    void prepareTextures() { skeleton_.prepareTextures(); }
    // Drops the formats, the cache and the output texture; unprepared.
    void reset() { skeleton_.resetFilter(); }

    // One pass from `input` into outputTexture(), made for the input's size
    // and pixel format whenever they differ from it. None while unprepared
    // (nothing is encoded), without a pipeline, or when a texture or the
    // command queue cannot be had (with its message).
    gpu::TextureRef render(const gpu::TextureRef& input);

    // Encoded image bytes as a texture; none when they do not decode.
    gpu::TextureRef loadLookupTexture(const foundation::Data& data) const { return skeleton_.loadLookupTexture(data); }

    float brightness = 0;
    float exposure = 0;
    float temperature = 0;
    float contrast = 1;
    float saturation = 1;
    float sharpen = 0;
    float fade = 0;
    float highlight = 0;
    float shadows = 0;
    float gamma = 1;
    float bloom = 0;  // held only
    float hue = 0;
    float vibrance = 0;
    float whiteBalance = 0;  // kelvin; 0 not set
    float tint = 0;
    float noiceReduction = 0;
    float noiceReductionSharpness = 0;  // held only
    float haze = 0;
    float hazeSlope = 0;
    float vintage = 0;
    float monochrome = 0;
    QuorinMetalColor color{0.7f, 0.6f, 0.5f, 1.0f};

    const pix::FormatDescriptionRef& inputFormatDescription() const { return skeleton_.inputFormatDescription(); }
    const pix::FormatDescriptionRef& outputFormatDescription() const { return skeleton_.outputFormatDescription(); }
    const pix::PixelBufferPoolRef& outputPixelBufferPool() const { return skeleton_.outputPixelBufferPool(); }
    const gpu::DeviceRef& metalDevice() const { return skeleton_.metalDevice(); }
    const gpu::ComputePipelineRef& computePipelineState() const { return skeleton_.computePipelineState(); }
    const gpu::TextureCacheRef& textureCache() const { return skeleton_.textureCache(); }
    const gpu::TextureRef& outputTexture() const { return skeleton_.outputTexture(); }

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) override;
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;

    FilterSkeleton skeleton_;
};

// The white balance (kelvin, 0 not set) and tint as the kernel takes them:
// below 5000 K (k - 5000) x 0.0004, from 5000 K (k - 5000) x 0.00006, and
// the tint over 100; with no white balance, 0 and the tint over 100 all the
// same (an unset white balance is a neutral one).
struct KernelWhiteBalance {
    float whiteBalance;
    float tint;
};
KernelWhiteBalance kernelWhiteBalance(float whiteBalance, float tint);

}  // namespace quorin
