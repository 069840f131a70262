// Dilation: each channel becomes the brightest value along a short line
// through the pixel ("dilationKernel"; see shaders/dilation_kernels.cpp for
// the radius). DilationSinglePassFilter runs one pass; DilationFilter runs
// a horizontal pass through a DilationSinglePassFilter made for the call,
// then its own pass over that result, so bright detail grows in both
// directions. No list offers them; the film-title looks Casablanca and
// SevenSamurai run a DilationFilter after their own pass on live frames.
//
// Both follow the look shape on the pixel-buffer path and have no texture
// path: prepareTextures changes nothing and renderTexture gives nothing.
// `pixelRadius` is bound as 8 bytes at buffer 0 and `isVertical` as 1 byte
// at buffer 1; `intensity` is held and not bound.
#pragma once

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
    static const LookDescription& row() { return film_effects_rows::dilation; }

    // A buffer of its own pool, taken before the first pass runs; the first
    // pass (pixelRadius 0, horizontal, whatever this filter's own values)
    // comes from a DilationSinglePassFilter prepared for this call with the
    // prepared format and a pool of 2, the second pass is this filter's own.
    // Nothing when unprepared, when either pool gives no buffer (the pool's
    // owner names itself on the console) or when either pass fails.
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;
};

}  // namespace quorin
