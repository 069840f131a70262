// ConverterFilter: copies a frame, upside down when `flipValue` is not zero
// (between top-left and bottom-left origins). Nothing in the system makes
// one yet. It follows no filter contract and shows no threshold parameters.
#pragma once

#include "filters/core/core_filter_table.h"
#include "filters/core/standalone_filter.h"

namespace quorin {

class ConverterFilter : public StandaloneFilter {
public:
    ConverterFilter() : StandaloneFilter(core_filters::converter) {}

    // Bound at buffer 0.
    Parameter<float> flipValue = parameter<float>("flipValue");
};

}  // namespace quorin
