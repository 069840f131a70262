// Skin smoothing. BilateralBlurFilter is an edge-preserving smoothing pass:
// neighbours of a similar colour are averaged, edges keep.
// BeautyFilter smooths a frame with two such passes (one along the rows,
// one along the columns), finds the edges of the result with a Sobel pass,
// and then mixes the smoothed frame over the original where there are no
// edges, by `intensity`.
#pragma once

#include <memory>
#include <vector>

#include "filters/core/compute_filter.h"
#include "filters/core/filter_skeleton.h"
#include "filters/film_effects/effect_filter_table.h"

namespace quorin {

// Buffer 0 `distanceNormalizationFactor` (8): colour sensitivity, a
// neighbour differing by 1/8 in RGB distance is left out; buffer 1
// `intensity` (4): the spread of the spatial weights in taps; buffer 2
// `threshold` (4): taps on each side; buffer 3: the step between taps in
// pixels, (`stepOffsetX`, `stepOffsetY`). A step of 0 on one axis makes a
// one-dimensional pass along the other.
class BilateralBlurFilter : public ComputeFilter {
public:
    BilateralBlurFilter() : ComputeFilter(effect_filters::bilateralBlur) {}
    Parameter<float> distanceNormalizationFactor = parameter<float>("distanceNormalizationFactor");
    Parameter<float> stepOffsetX = parameter<float>("stepOffsetX");
    Parameter<float> stepOffsetY = parameter<float>("stepOffsetY");

protected:
    void willRender() override;

private:
    Parameter<QuorinMetalSize> stepOffset_ = parameter<QuorinMetalSize>("_stepOffset");
};

// Four passes per render: a horizontal and a vertical smoothing pass, the
// Sobel edges of their result, and "beautyCombinationKernel" with the
// smoothed frame (texture 1), the edges (texture 2), the original
// (texture 3) and `intensity` (buffer 0; 0 leaves the frame as it is,
// negative sharpens). The three passes' filters are made and prepared
// (pools of 2) with each preparation and dropped by a reset: making them
// and their full-size pools for every frame would cost more than the
// passes themselves.
class BeautyFilter : public FilterRenderer, private FilterPassBindings {
public:
    BeautyFilter();
    ~BeautyFilter() override;

    const std::string& description() const override { return skeleton_.description(); }
    bool isPrepared() const override { return skeleton_.isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void prepareTextures() override;
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override;
    void resetFilter() override;
    pix::FormatDescriptionRef outputFormatDescription() const override { return skeleton_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return skeleton_.inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;

    const FilterSkeleton& skeleton() const { return skeleton_; }

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) override;
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;

    struct Passes;
    FilterSkeleton skeleton_;
    std::unique_ptr<Passes> passes_;        // while prepared
    std::vector<gpu::TextureRef> extras_;  // the texture path's edges and original, during a render
};

}  // namespace quorin
