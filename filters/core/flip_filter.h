// FlipFilter: mirrors a frame left to right (`horizontal`) and/or top to
// bottom (`vertical`). Nothing in the system makes one yet. It follows its
// own small contract, the filter contract's shape without the texture path
// and the threshold parameters.
#pragma once

#include "filters/core/reduced_filter.h"

namespace quorin {

using FlipFilterRenderer = ReducedFilterRenderer<pix::PixelBufferRef>;

class FlipFilter : public SkeletonFilter<pix::PixelBufferRef> {
public:
    FlipFilter();

    // Bound at buffers 0 and 1, one byte each.
    foundation::Field<bool> horizontal{false};
    foundation::Field<bool> vertical{false};

private:
    std::optional<ParameterValue> ownParameter(std::string_view name) const override;
};

}  // namespace quorin
