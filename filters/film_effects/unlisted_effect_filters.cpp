#include "filters/film_effects/unlisted_effect_filters.h"

namespace quorin {

// The matrix is no value of the description table's kinds (those are 4, 8,
// 16 or 64 bytes): it is bound here, whole.
void Convolution3x3Filter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    Float3x3 matrix = convolution;
    encoder.setBytes(matrix.columns.data(), sizeof matrix.columns, 0);
}

}  // namespace quorin
