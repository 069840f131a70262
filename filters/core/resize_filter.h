// ResizeFilter: draws the input scaled by `size` (fractions of its width and
// height) at the output's top-left corner and clears the rest; reductions
// average, enlargements interpolate. It follows no filter contract: callers
// hold it by its own type and use its pixel-buffer path only.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class ResizeFilter : private ComputeFilter {
public:
    ResizeFilter() : ComputeFilter(core_filters::resize) {}

    using ComputeFilter::description;
    using ComputeFilter::inputFormatDescription;
    using ComputeFilter::intensity;
    using ComputeFilter::isPrepared;
    using ComputeFilter::outputFormatDescription;
    using ComputeFilter::prepareFilter;
    using ComputeFilter::quantizationLevels;
    using ComputeFilter::renderPixelBuffer;
    using ComputeFilter::resetFilter;
    using ComputeFilter::skeleton;
    using ComputeFilter::threshold;

    // Bound at buffer 0: width and height factors.
    Parameter<QuorinMetalSize> size = parameter<QuorinMetalSize>("size");
};

}  // namespace quorin
