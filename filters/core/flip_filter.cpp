#include "filters/core/flip_filter.h"

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

FlipFilter::FlipFilter()
    : FlipFilterRenderer(core_filters::flip.intensity),
      skeleton_(core_filters::flip.className, core_filters::flip.kernel) {}

void FlipFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    encodeDescribedBuffers(encoder, core_filters::flip, [this](std::string_view name) -> std::optional<ParameterValue> {
        if (name == "horizontal") return ParameterValue(horizontal.get());
        if (name == "vertical") return ParameterValue(vertical.get());
        return std::nullopt;
    });
}

}  // namespace quorin
