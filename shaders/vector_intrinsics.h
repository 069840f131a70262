// The x86 vector intrinsics, for the kernels' AVX-512 paths, and the few
// helpers those paths share. GCC's AVX-512 headers start some results from
// an undefined value and warn of it; the warning is off for the header.
#pragma once

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

#include "platform/pix/wide_vectors.h"

namespace shaders {

// The lanes of a run of 16 that hold one of the `left` values still to go.
__attribute__((target("avx512f"), always_inline)) inline __mmask16 lanesOf(int left) {
    return left >= 16 ? __mmask16(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
}

// Stores with a mask cost several times a plain store on some processors:
// only a run's last, partial 16 takes one.
__attribute__((target("avx512f"), always_inline)) inline void storeLanes(float* to, __mmask16 lanes, __m512 v) {
    if (lanes == 0xffff)
        _mm512_storeu_ps(to, v);
    else
        _mm512_mask_storeu_ps(to, lanes, v);
}
__attribute__((target("avx512f"), always_inline)) inline void storeLanes(std::uint32_t* to, __mmask16 lanes, __m512i v) {
    if (lanes == 0xffff)
        _mm512_storeu_si512(to, v);
    else
        _mm512_mask_storeu_epi32(to, lanes, v);
}

}  // namespace shaders
#endif
