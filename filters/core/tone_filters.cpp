/*
 * Raises a flag for the length of the base texture render, so that the image list stays empty on
 * any other path.
 */
#include "filters/core/tone_filters.h"

namespace quorin {

gpu::TextureRef TexturePathImagesFilter::renderTexture(const gpu::TextureRef& input) {
    renderingTexture_ = true;
    auto output = ComputeFilter::renderTexture(input);
    renderingTexture_ = false;
    return output;
}

std::vector<BundleImage> TexturePathImagesFilter::imagesForRender() const {
    return renderingTexture_ ? ComputeFilter::imagesForRender() : std::vector<BundleImage>{};
}

}  // namespace quorin
