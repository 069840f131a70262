// ColorInversionFilter: inverts the picture's colours (alpha kept). Its
// kernel takes no parameter; `intensity` is held and not passed.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class ColorInversionFilter : public ComputeFilter {
public:
    ColorInversionFilter() : ComputeFilter(core_filters::colorInversion) {}
};

}  // namespace quorin
