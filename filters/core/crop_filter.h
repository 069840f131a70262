// CropFilter: moves the part of the input inside `rect` (input pixels) to
// the output's top-left corner and clears the rest. The output keeps the
// prepared size (buffers) or the input's size (textures); `rect` decides
// only which input pixels reach it.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class CropFilter : public ComputeFilter {
public:
    CropFilter() : ComputeFilter(core_filters::crop) {}

    // Bound at buffer 0: x, y, width, height.
    Parameter<QuorinMetalRect> rect = parameter<QuorinMetalRect>("rect");
};

}  // namespace quorin
