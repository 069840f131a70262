#include "filters/film_effects/dilation_filter.h"
#include "filters/titles/film_titles.h"

namespace quorin {

pix::PixelBufferRef DilatedLookFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    auto looked = LookFilter::renderPixelBuffer(input);
    if (!looked) return nullptr;
    auto format = inputFormatDescription();
    if (!format) return looked;
    // Made for this frame and dropped after it: nothing of the dilation
    // carries over to the next render.
    DilationFilter dilation;
    dilation.prepareFilter(format, 2);
    dilation.isVertical = true;
    return dilation.renderPixelBuffer(looked);
}

}  // namespace quorin
