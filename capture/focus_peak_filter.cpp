/*
 * Hands the shared compute filter base the fixed set of values and names that makes it a
 * focus-peaking filter.
 */
#include "capture/focus_peak_filter.h"

namespace quorin {

namespace {

const FilterDescription focusPeak{
    .className = "FocusPeakFilter",
    .kernel = "focusPeakKernel",
    .intensity = 1.0f,
    .threshold = 10.0f,
    .quantizationLevels = 15.0f,
    .buffers = {"intensity", "threshold"},
};

}  // namespace

FocusPeakFilter::FocusPeakFilter() : ComputeFilter(focusPeak) {}

}  // namespace quorin
