// A compute filter that follows no filter contract (ResizeFilter,
// ConverterFilter): its owner holds it by its own type and uses the
// pixel-buffer path only. The threshold parameters stay hidden unless a
// class shows them.
#pragma once

#include "filters/core/compute_filter.h"

namespace quorin {

class StandaloneFilter : private ComputeFilter {
public:
    using ComputeFilter::description;
    using ComputeFilter::inputFormatDescription;
    using ComputeFilter::intensity;
    using ComputeFilter::isPrepared;
    using ComputeFilter::outputFormatDescription;
    using ComputeFilter::prepareFilter;
    using ComputeFilter::renderPixelBuffer;
    using ComputeFilter::resetFilter;
    using ComputeFilter::skeleton;

protected:
    explicit StandaloneFilter(const FilterDescription& description) : ComputeFilter(description) {}
    using ComputeFilter::parameter;
    using ComputeFilter::quantizationLevels;
    using ComputeFilter::threshold;
};

}  // namespace quorin
