// MonochromeFilter: tints the picture towards one colour, by `intensity`
// (0, the default, leaves it as it is).
//
// The example to copy for a new filter. A filter of the skeleton's shape is
// one row of a description table (core_filter_table.cpp: class name, kernel,
// defaults, own parameters with their initial values and the ranges an
// editor offers, what each buffer index binds, bundle images in binding
// order) and a class that hands its row to ComputeFilter. The class
// declares typed handles on its own parameters and nothing else:
// preparation, the output pool, both render paths, the pass's bindings and
// every message come from the skeleton. The kernel is "monochromeKernel" in
// shaders/color_kernels.cpp, registered with what it reads (the tint as a
// float4 at buffer 0, the strength as a float at 1); building the filter
// catalogue checks the row against that declaration, and a new table joins
// the check in filters/factory/filter_descriptions.cpp.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class MonochromeFilter : public ComputeFilter {
public:
    MonochromeFilter() : ComputeFilter(core_filters::monochrome) {}

    // The tint, bound at buffer 0 before `intensity` at buffer 1.
    Parameter<QuorinMetalColor> color = parameter<QuorinMetalColor>("color");
};

}  // namespace quorin
