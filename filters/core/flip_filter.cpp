/*
 * Supplies the two flip switches by name, each read from its field at the moment of the call;
 * other names give nothing.
 */
#include "filters/core/flip_filter.h"

#include "filters/core/core_filter_table.h"

namespace quorin {

FlipFilter::FlipFilter() : SkeletonFilter(core_filters::flip, PoolLog::formatLine) {}

std::optional<ParameterValue> FlipFilter::ownParameter(std::string_view name) const {
    if (name == "horizontal") return ParameterValue(horizontal.get());
    if (name == "vertical") return ParameterValue(vertical.get());
    return std::nullopt;
}

}  // namespace quorin
