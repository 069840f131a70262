// The edge-preserving smoothing along one axis with four taps either side
// of each pixel (the skin smoothing's two passes), between 8-bit frames of
// one size. Each pixel works out the weights of the four taps ahead of it
// and reads those of the four behind it: the weight of pixel p's tap at
// p - d is the weight p - d gave its tap at p, worked out d pixels (rows)
// earlier. The nine taps are summed in registers, in the order of the
// general smoothing, so both give the same picture.
#pragma once

#include "platform/gpu/library.h"
#include "shaders/texture_access.h"

namespace shaders::bilateral {

// Taps on each side of the pixel.
constexpr int lineSide = 4;

struct LineTaps {
    float k;                       // colour sensitivity, squared (finite)
    float spatial[lineSide + 1];   // spatial weights of the centre tap and of the taps 1 ... lineSide steps away
    int step;                      // pixels between taps (at least 1)
    bool alongRows;                // else along the columns
};

// The pixels of `region` of `out`, smoothed from `in`; both are 8-bit
// frames of one size. Each pixel keeps its alpha.
void smoothLines(const Texture2D& in, const Texture2D& out, const gpu::GridRegion& region, const LineTaps& taps);

}  // namespace shaders::bilateral
