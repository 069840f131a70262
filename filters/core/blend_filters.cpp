#include "filters/core/blend_filters.h"

namespace quorin {

// The skeleton binds the returned textures after the frame (texture 1): the
// frame again, at texture 2.
std::vector<gpu::TextureRef> DarkenBlendFilter::extraTextures(const std::vector<gpu::TextureRef>& inputs) {
    return {inputs.at(0)};
}

}  // namespace quorin
