// FlipFilter: mirrors a frame left to right (`horizontal`) and/or top to
// bottom (`vertical`). Nothing in the system makes one yet. It follows its
// own small contract, the filter contract's shape without the texture path
// and the threshold parameters.
#pragma once

#include <string>

#include "filters/core/filter_skeleton.h"
#include "platform/foundation/field.h"

namespace quorin {

class FlipFilterRenderer {
public:
    virtual ~FlipFilterRenderer() = default;
    FlipFilterRenderer(const FlipFilterRenderer&) = delete;
    FlipFilterRenderer& operator=(const FlipFilterRenderer&) = delete;

    virtual const std::string& description() const = 0;
    virtual bool isPrepared() const = 0;
    foundation::Field<float> intensity;
    virtual void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) = 0;
    virtual void resetFilter() = 0;
    virtual pix::FormatDescriptionRef outputFormatDescription() const = 0;
    virtual pix::FormatDescriptionRef inputFormatDescription() const = 0;
    virtual pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) = 0;

protected:
    explicit FlipFilterRenderer(float intensity) : intensity(intensity) {}
};

class FlipFilter : public FlipFilterRenderer, private FilterPassBindings {
public:
    FlipFilter();

    const std::string& description() const override { return skeleton_.description(); }
    bool isPrepared() const override { return skeleton_.isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override {
        skeleton_.prepareFilter(format, retainedBufferCountHint);
    }
    void resetFilter() override { skeleton_.resetFilter(); }
    pix::FormatDescriptionRef outputFormatDescription() const override { return skeleton_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return skeleton_.inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override {
        return skeleton_.renderPixelBuffer({input}, *this);
    }

    // Bound at buffers 0 and 1, one byte each.
    foundation::Field<bool> horizontal{false};
    foundation::Field<bool> vertical{false};

    const FilterSkeleton& skeleton() const { return skeleton_; }

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>&) override { return {}; }
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;

    FilterSkeleton skeleton_;
};

}  // namespace quorin
