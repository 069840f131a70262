// What a look's leading colour stages make of a colour, packed in the
// 4-byte entry of a whole-colour table, for looks whose later stages depend
// on the position (grain, vignettes, layers) and so must still run on each
// pixel. Those later stages read the colour as floats, so the entry keeps
// more than 8 bits a channel and some room outside 0...1: red and green in
// 11 bits, blue in 10, each from -0.5 to 1.5 (steps of 1/1024 and 1/512,
// an eighth and a quarter of an 8-bit level either way). Values beyond the
// range are held at its ends.
#pragma once

#include <cstdint>

namespace shaders::look {

std::uint32_t encodePrefixColour(float r, float g, float b);

// r[i], g[i], b[i] = the colour the entry of in[i] (without its alpha)
// holds, for i < n. Every step is exact, so both paths give the same
// floats. in[n] ... in[readable - 1] may be read too (the rest of the row):
// their entries are asked of the caches ahead of the next call.
void decodePrefixColours(const std::uint32_t* entries, const std::uint32_t* in, int n, int readable, float* r,
                         float* g, float* b);

}  // namespace shaders::look
