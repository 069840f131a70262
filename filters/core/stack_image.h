// StackImage: blends each camera frame with the previous result
// ("avgStacking"), so the picture builds up like a long exposure through a
// neutral-density filter. `intensity` is the exposure length the average
// runs over (the ND seconds setting); the first frame of a run is rendered
// against itself. Textures 1 and 2 are the frame and the previous result;
// the grid follows the frame.
#pragma once

#include "filters/core/reduced_filter.h"

namespace quorin {

// The stacker's contract: renders a frame with a second buffer.
using StackFilterRenderer = ReducedFilterRenderer<pix::PixelBufferRef, pix::PixelBufferRef>;

class StackImage : public SkeletonFilter<pix::PixelBufferRef, pix::PixelBufferRef> {
public:
    // Its preparation builds the pool without the format line the other
    // filters print.
    StackImage();

private:
    std::optional<ParameterValue> ownParameter(std::string_view) const override { return std::nullopt; }
};

}  // namespace quorin
