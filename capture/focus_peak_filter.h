// FocusPeakFilter: the live focus-peaking overlay. Each frame comes back
// with its in-focus edges marked red ("focusPeakKernel"); intensity scales
// the edge contrast, threshold is the gradient an edge must pass.
#pragma once

#include "filters/core/compute_filter.h"

namespace quorin {

class FocusPeakFilter : public ComputeFilter {
public:
    FocusPeakFilter();
};

}  // namespace quorin
