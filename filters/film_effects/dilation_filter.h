// Dilation: each channel becomes the brightest value along a short line
// through the pixel ("dilationKernel"; see shaders/dilation_kernels.cpp for
// the radius). DilationSinglePassFilter runs one pass; DilationFilter runs
// a first pass through a DilationSinglePassFilter of its own, then its own
// pass over that result, so bright detail grows in both directions. No
// list offers them; the film-title looks Casablanca and SevenSamurai run a
// DilationFilter after their own pass on live frames.
//
// Both follow the look shape on the pixel-buffer path and have no texture
// path: prepareTextures changes nothing and renderTexture gives nothing.
// `pixelRadius` is bound as 8 bytes at buffer 0 and `isVertical` as 1 byte
// at buffer 1; `intensity` is held and not bound.
#pragma once

#include <memory>

#include "filters/looks/look_filter.h"

namespace quorin {

namespace film_effects_rows {
extern const LookDescription dilation, dilationSinglePass;
}  // namespace film_effects_rows

class DilationSinglePassFilter : public LookFilter {
public:
    DilationSinglePassFilter() : DilationSinglePassFilter(film_effects_rows::dilationSinglePass) {}
    static const LookDescription& row() { return film_effects_rows::dilationSinglePass; }

    Parameter<bool> isVertical = parameter<bool>("isVertical");
    Parameter<std::int64_t> pixelRadius = parameter<std::int64_t>("pixelRadius");

protected:
    explicit DilationSinglePassFilter(const LookDescription& row) : LookFilter(row) {}
};

class DilationFilter final : public DilationSinglePassFilter {
public:
    DilationFilter() : DilationSinglePassFilter(film_effects_rows::dilation) {}
    ~DilationFilter() override;
    static const LookDescription& row() { return film_effects_rows::dilation; }

    // A buffer of its own pool is claimed first; then the first pass runs
    // with pixelRadius 0, horizontally, whatever this filter's own values,
    // through a single-pass filter prepared with this filter's format and a
    // pool of 2; the second pass is this filter's own. Nothing when
    // unprepared, when either pool gives no buffer (the pool's owner names
    // itself on the console) or when either pass fails.
    //
    // The single-pass filter is made on the first render after a
    // preparation and kept until the next preparation or reset: making it
    // and its frame-sized pool on every frame would cost more than a frame
    // period at 4K. Each render sets its values afresh.
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void resetFilter() override;

    // The first pass's filter while one is kept, for tests.
    const DilationSinglePassFilter* firstPass() const { return firstPass_.get(); }

private:
    void prepareFirstPass();

    std::unique_ptr<DilationSinglePassFilter> firstPass_;
};

}  // namespace quorin
