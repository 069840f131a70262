// Filters with a contract of their own: the filter contract's shape without
// the texture path and the threshold parameters, rendering one or more
// buffers (the stacker renders two). SkeletonFilter answers such a contract
// from a skeleton and a description row; a class adds its own parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "filters/core/filter_description.h"
#include "filters/core/filter_skeleton.h"
#include "platform/foundation/field.h"

namespace quorin {

template <class... Inputs>
class ReducedFilterRenderer {
public:
    virtual ~ReducedFilterRenderer() = default;
    ReducedFilterRenderer(const ReducedFilterRenderer&) = delete;
    ReducedFilterRenderer& operator=(const ReducedFilterRenderer&) = delete;

    virtual const std::string& description() const = 0;
    virtual bool isPrepared() const = 0;
    foundation::Field<float> intensity;
    virtual void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) = 0;
    virtual void resetFilter() = 0;
    virtual pix::FormatDescriptionRef outputFormatDescription() const = 0;
    virtual pix::FormatDescriptionRef inputFormatDescription() const = 0;
    virtual pix::PixelBufferRef renderPixelBuffer(const Inputs&... inputs) = 0;

protected:
    explicit ReducedFilterRenderer(float intensity) : intensity(intensity) {}
};

template <class... Inputs>
class SkeletonFilter : public ReducedFilterRenderer<Inputs...>, private FilterPassBindings {
public:
    const std::string& description() const override { return skeleton_.description(); }
    bool isPrepared() const override { return skeleton_.isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override {
        skeleton_.prepareFilter(format, retainedBufferCountHint, log_);
    }
    void resetFilter() override { skeleton_.resetFilter(); }
    pix::FormatDescriptionRef outputFormatDescription() const override { return skeleton_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return skeleton_.inputFormatDescription(); }
    // Textures 1, 2, ... are the inputs in order; the grid follows the first.
    pix::PixelBufferRef renderPixelBuffer(const Inputs&... inputs) override {
        return skeleton_.renderPixelBuffer({inputs...}, *this);
    }
    const FilterSkeleton& skeleton() const { return skeleton_; }

protected:
    SkeletonFilter(const FilterDescription& description, PoolLog log)
        : ReducedFilterRenderer<Inputs...>(description.intensity),
          description_(description),
          skeleton_(description.className, description.kernel),
          log_(log) {}
    // The value of a bound name other than "intensity".
    virtual std::optional<ParameterValue> ownParameter(std::string_view name) const = 0;
    FilterSkeleton& mutableSkeleton() { return skeleton_; }

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>&) override { return {}; }
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override {
        encodeDescribedBuffers(encoder, description_, [this](std::string_view name) -> std::optional<ParameterValue> {
            if (name == "intensity") return ParameterValue(this->intensity.get());
            return ownParameter(name);
        });
    }

    const FilterDescription& description_;
    FilterSkeleton skeleton_;
    PoolLog log_;
};

}  // namespace quorin
