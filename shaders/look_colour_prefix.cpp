/*
 * Packs a float colour into 32 bits and turns rows of pixels back into floats through a table of
 * such entries. Encoding counts each channel's steps above -0.5 and joins the three counts;
 * decoding picks an entry by a pixel's low 24 bits, splits it and scales the counts back. Both
 * directions share the range and step constants, but the shifts 11 and 22 are written out in each
 * and must change together.
 */
#include "shaders/look_colour_prefix.h"

#include <cmath>

#include "shaders/look_colour_table.h"
#include "shaders/vector_intrinsics.h"

namespace shaders::look {

namespace {

constexpr float low = -0.5f;
constexpr int redGreenSteps = 1024, blueSteps = 512;  // per unit
// The last step is one short of 1.5: red 1.5 would be step 2048, so it is held at 2047 and reads
// back as 1.4990234. 0 and 1 fall on steps 512 and 1536 and come back exactly.
constexpr std::uint32_t redGreenTop = 2047, blueTop = 1023;

// The nearest step of v, held inside the range (NaN at its low end).
std::uint32_t quantise(float v, int steps, std::uint32_t top) {
    const float at = (v - low) * static_cast<float>(steps);
    if (!(at > 0.0f)) return 0;
    // Compared before the conversion, which is undefined for a float too large for the integer;
    // the cap also keeps a channel from spilling into its neighbour's bits.
    return at >= static_cast<float>(top) ? top : static_cast<std::uint32_t>(at + 0.5f);
}

}  // namespace

std::uint32_t encodePrefixColour(float r, float g, float b) {
    return quantise(r, redGreenSteps, redGreenTop) | quantise(g, redGreenSteps, redGreenTop) << 11 |
           quantise(b, blueSteps, blueTop) << 22;
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
QUORIN_WIDE_INLINE static __m512 valueOf(__m512i q, __m512 step) {
    return _mm512_fmadd_ps(_mm512_cvtepi32_ps(q), step, _mm512_set1_ps(low));
}

QUORIN_WIDE static void decodeAvx512(const std::uint32_t* entries, const std::uint32_t* in, int n, int readable,
                                     float* r, float* g, float* b) {
    const __m512i colour = _mm512_set1_epi32(0xffffff), redGreen = _mm512_set1_epi32(static_cast<int>(redGreenTop));
    const __m512 redGreenStep = _mm512_set1_ps(1.0f / redGreenSteps), blueStep = _mm512_set1_ps(1.0f / blueSteps);
    for (int i = 0; i < n; i += 16) {
        prefetchEntries(entries, in, i + prefetchAhead, readable);
        const __mmask16 lanes = lanesOf(n - i);
        // Without the mask, an alpha of 128 or more would make the gather's signed index negative.
        const __m512i at = _mm512_and_si512(_mm512_maskz_loadu_epi32(lanes, in + i), colour);
        const __m512i e = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, entries, 4);
        storeLanes(r + i, lanes, valueOf(_mm512_and_si512(e, redGreen), redGreenStep));
        storeLanes(g + i, lanes, valueOf(_mm512_and_si512(_mm512_srli_epi32(e, 11), redGreen), redGreenStep));
        // The shift brings in zeros, leaving blue's 10 bits alone, so no mask is needed.
        storeLanes(b + i, lanes, valueOf(_mm512_srli_epi32(e, 22), blueStep));
    }
}
#endif

void decodePrefixColours(const std::uint32_t* entries, const std::uint32_t* in, int n, int readable, float* r,
                         float* g, float* b) {
#if defined(QUORIN_HAS_WIDE_VECTORS)
    if (pix::wideVectors()) return decodeAvx512(entries, in, n, readable, r, g, b);
#endif
    // A step times an integer below 2^11 is exact, and so is adding -0.5 to
    // it: a fused multiply-add gives the same.
    for (int i = 0; i < n; ++i) {
        const std::uint32_t e = entries[in[i] & 0xffffffu];
        r[i] = static_cast<float>(e & redGreenTop) * (1.0f / redGreenSteps) + low;
        g[i] = static_cast<float>((e >> 11) & redGreenTop) * (1.0f / redGreenSteps) + low;
        b[i] = static_cast<float>(e >> 22) * (1.0f / blueSteps) + low;
    }
}

}  // namespace shaders::look
