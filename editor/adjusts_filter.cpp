#include "editor/adjusts_filter.h"

#include "filters/core/compute_filter.h"

namespace quorin {

namespace {

const BundleImage lookupImage{"willowMap"};

}  // namespace

KernelWhiteBalance kernelWhiteBalance(float whiteBalance, float tint) {
    // The tint is on the kernel's scale whether or not a white balance is
    // set: unconverted, one tick of its ruler would be a full cast.
    if (whiteBalance == 0) return {0, tint / 100};
    const float offset = whiteBalance - 5000;
    return {offset * (whiteBalance < 5000 ? 0.0004f : 0.00006f), tint / 100};
}

AdjustsFilter::AdjustsFilter() : skeleton_("AdjustsFilter", "adjustKernel") {}

gpu::TextureRef AdjustsFilter::render(const gpu::TextureRef& input) {
    if (!computePipelineState()) return nullptr;
    return skeleton_.renderTexture(input, *this);
}

std::vector<gpu::TextureRef> AdjustsFilter::extraTextures(const std::vector<gpu::TextureRef>&) {
    // Read from the bundle at every render, as the look filters read theirs.
    return loadBundleImages(skeleton_, {lookupImage});
}

void AdjustsFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    const auto balance = kernelWhiteBalance(whiteBalance, tint);
    const float values[] = {brightness, exposure, temperature, contrast, saturation, sharpen, fade, highlight,
                            shadows,    gamma,    hue,         vibrance, balance.whiteBalance, balance.tint,
                            haze,       hazeSlope, vintage,    monochrome};
    int index = 0;
    for (const float& value : values) encoder.setBytes(&value, sizeof value, index++);
    encoder.setBytes(&color, sizeof color, 18);
    encoder.setBytes(&noiceReduction, sizeof noiceReduction, 19);
}

}  // namespace quorin
