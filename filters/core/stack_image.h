// StackImage: blends each camera frame with the previous result
// ("avgStacking"), so the picture builds up like a long exposure through a
// neutral-density filter. `intensity` is the exposure length the average
// runs over (the ND seconds setting); the first frame of a run is rendered
// against itself. Textures 1 and 2 are the frame and the previous result;
// the grid follows the frame.
#pragma once

#include "filters/core/reduced_filter.h"
#include "platform/dispatch/queue.h"

namespace quorin {

// The stacker's contract: renders a frame with a second buffer.
using StackFilterRenderer = ReducedFilterRenderer<pix::PixelBufferRef, pix::PixelBufferRef>;

class StackImage : public SkeletonFilter<pix::PixelBufferRef, pix::PixelBufferRef> {
public:
    // Its preparation builds the pool without the format line the other
    // filters print.
    StackImage();

    // On the queue it is called from: use it on the queue that renders.
    using SkeletonFilter::resetFilter;
    // Resets on `renderQueue`, after any render queued there, and returns
    // when done: a reset asked for elsewhere (the end of an ND run on the
    // main thread) never lands in the middle of a render.
    void resetFilter(dispatch::Queue& renderQueue);

private:
    std::optional<ParameterValue> ownParameter(std::string_view) const override { return std::nullopt; }
};

}  // namespace quorin
