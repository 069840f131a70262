// StackImage: blends each camera frame with the previous result
// ("avgStacking"), so the picture builds up like a long exposure through a
// neutral-density filter. `intensity` is the exposure length the average
// runs over (the ND seconds setting); the first frame of a run is rendered
// against itself.
#pragma once

#include <string>

#include "filters/core/filter_skeleton.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/field.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// The stacker's contract: the filter contract's shape without the texture
// path and the threshold parameters, rendering two buffers.
class StackFilterRenderer {
public:
    virtual ~StackFilterRenderer() = default;
    StackFilterRenderer(const StackFilterRenderer&) = delete;
    StackFilterRenderer& operator=(const StackFilterRenderer&) = delete;

    virtual const std::string& description() const = 0;
    virtual bool isPrepared() const = 0;
    foundation::Field<float> intensity;
    virtual void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) = 0;
    virtual void resetFilter() = 0;
    virtual pix::FormatDescriptionRef outputFormatDescription() const = 0;
    virtual pix::FormatDescriptionRef inputFormatDescription() const = 0;
    virtual pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& frame,
                                                  const pix::PixelBufferRef& second) = 0;

protected:
    explicit StackFilterRenderer(float intensity) : intensity(intensity) {}
};

class StackImage : public StackFilterRenderer, private FilterPassBindings {
public:
    StackImage();

    const std::string& description() const override { return skeleton_.description(); }
    bool isPrepared() const override { return skeleton_.isPrepared(); }
    // Builds the pool without the format line the other filters print.
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    // On the queue it is called from: use it on the queue that renders.
    void resetFilter() override { skeleton_.resetFilter(); }
    // Resets on `renderQueue`, after any render queued there, and returns
    // when done: a reset asked for elsewhere (the end of an ND run on the
    // main thread) never lands in the middle of a render.
    void resetFilter(dispatch::Queue& renderQueue);
    pix::FormatDescriptionRef outputFormatDescription() const override { return skeleton_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return skeleton_.inputFormatDescription(); }
    // Texture 1 the frame, texture 2 the second buffer (the previous
    // result); the grid follows the frame.
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& frame, const pix::PixelBufferRef& second) override;

    const FilterSkeleton& skeleton() const { return skeleton_; }

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>&) override { return {}; }
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;

    FilterSkeleton skeleton_;
};

}  // namespace quorin
