// What the edge-preserving smoothing's loops share: sixteen floats as one
// value, for sums held in registers (one AVX-512 register, two AVX ones,
// four SSE ones), and a tap's weight.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/pix/wide_vectors.h"

namespace shaders::bilateral {

constexpr int lanes = 16;
// The helpers are inlined into each processor's copy of the loops, so the
// ABI of passing a 64-byte vector never applies.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Lanes __attribute__((vector_size(lanes * sizeof(float))));
constexpr Lanes zero{};
inline Lanes loadLanes(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeLanes(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// These two hints are GCC's: clang checks an asm operand against the
// helper's own (baseline) target, where a 16-float register does not exist.
//
// A tap's colours. `Wide` code (only ever inlined into AVX-512 functions,
// where 16 floats are one register) holds them in a register: left alone,
// the compiler reads them from memory again for the sums, and those reads
// straddle cache lines.
template <bool Wide>
[[gnu::always_inline]] inline Lanes tapLanes(const float* p) {
    Lanes v = loadLanes(p);
#if defined(QUORIN_HAS_WIDE_VECTORS) && !defined(__clang__)
    if constexpr (Wide) asm("" : "+v"(v));
#endif
    return v;
}

// t cut at 0 (0 for NaN, as the compare gives it), as one maximum on
// AVX-512 in place of a compare and a masked move.
template <bool Wide>
[[gnu::always_inline]] inline Lanes cutAtZero(Lanes t) {
#if defined(QUORIN_HAS_WIDE_VECTORS) && !defined(__clang__)
    if constexpr (Wide) {
        Lanes cut;
        asm("vmaxps %2, %1, %0" : "=v"(cut) : "v"(t), "v"(zero));
        return cut;
    }
#endif
    return zero < t ? t : zero;
}

// One tap's weight for a run of pixels: its spatial weight times
// (1 - k x squared colour distance), cut at 0. Separate pointers, so the
// loop is vector code. The distance is symmetric, so the weight of pixel p's
// tap at p + d is the weight of p + d's tap at p, bit for bit.
inline void tapWeights(int n, float spatial, float k, const float* __restrict r, const float* __restrict g,
                       const float* __restrict b, const float* __restrict cr, const float* __restrict cg,
                       const float* __restrict cb, float* __restrict weight) {
    for (int i = 0; i < n; ++i) {
        float dr = r[i] - cr[i], dg = g[i] - cg[i], db = b[i] - cb[i];
        weight[i] = spatial * std::max(0.0f, 1.0f - k * (dr * dr + dg * dg + db * db));
    }
}

}  // namespace shaders::bilateral
