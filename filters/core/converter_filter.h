// ConverterFilter: copies a frame, upside down when `flipValue` is not zero
// (between top-left and bottom-left origins). Nothing in the system makes
// one yet; like ResizeFilter it follows no filter contract and has no
// threshold parameters.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class ConverterFilter : private ComputeFilter {
public:
    ConverterFilter() : ComputeFilter(core_filters::converter) {}

    using ComputeFilter::description;
    using ComputeFilter::inputFormatDescription;
    using ComputeFilter::intensity;
    using ComputeFilter::isPrepared;
    using ComputeFilter::outputFormatDescription;
    using ComputeFilter::prepareFilter;
    using ComputeFilter::renderPixelBuffer;
    using ComputeFilter::resetFilter;
    using ComputeFilter::skeleton;

    // Bound at buffer 0.
    Parameter<float> flipValue = parameter<float>("flipValue");
};

}  // namespace quorin
