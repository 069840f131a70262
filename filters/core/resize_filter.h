// ResizeFilter: draws the input scaled by `size` (fractions of its width and
// height) at the output's top-left corner and clears the rest; reductions
// average, enlargements interpolate. It follows no filter contract.
#pragma once

#include "filters/core/core_filter_table.h"
#include "filters/core/standalone_filter.h"

namespace quorin {

class ResizeFilter : public StandaloneFilter {
public:
    ResizeFilter() : StandaloneFilter(core_filters::resize) {}

    using StandaloneFilter::quantizationLevels;
    using StandaloneFilter::threshold;

    // Bound at buffer 0: width and height factors.
    Parameter<QuorinMetalSize> size = parameter<QuorinMetalSize>("size");
};

}  // namespace quorin
