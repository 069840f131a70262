#include "bench/effects/smoothing_floors.h"

#include <cstddef>

#include "platform/gpu/thread_pool.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define SMOOTHING_FLOOR_WIDE 1
#endif

namespace smoothingfloors {

const std::vector<Floor>& floors() {
    static const std::vector<Floor> all{
        {"floor: bilateral, 81 taps, 80 weights", 81, 80, 1, "a square of 9 x 9 taps, each weight worked out"},
        {"floor: bilateral, 81 taps, 40 weights", 81, 40, 1, "each weight shared with the mirror-image tap"},
        {"floor: skin smoothing's taps", 18, 12, 5,
         "rows (4 weights shared by 8 taps) and columns (8 weights), each 9 taps; the four passes move 5 frames"},
    };
    return all;
}

namespace {

constexpr std::size_t pixels = 3840 * 2160;
constexpr int pixelsAtOnce = 32;  // two vectors: two chains of sums hide each other's latency

#ifdef SMOOTHING_FLOOR_WIDE
// GCC 12's AVX-512 headers start some results from an undefined value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#define SMOOTHING_FLOOR_INLINE __attribute__((target("arch=x86-64-v4"), always_inline)) inline

// The sums of 16 pixels.
struct Sums {
    __m512 r, g, b, total;
};

// A tap's weighted colours and weight added to the sums.
SMOOTHING_FLOOR_INLINE void addTap(Sums& sums, __m512 w, __m512 r, __m512 g, __m512 b) {
    sums.r = _mm512_fmadd_ps(w, r, sums.r), sums.g = _mm512_fmadd_ps(w, g, sums.g);
    sums.b = _mm512_fmadd_ps(w, b, sums.b), sums.total = _mm512_add_ps(sums.total, w);
}

// A tap's weight against the centre: three differences, the squared
// distance, the spatial weight less the cut, the cut at 0.
SMOOTHING_FLOOR_INLINE __m512 tapWeight(__m512 r, __m512 g, __m512 b, __m512 cr, __m512 cg, __m512 cb) {
    const __m512 dr = _mm512_sub_ps(r, cr), dg = _mm512_sub_ps(g, cg), db = _mm512_sub_ps(b, cb);
    const __m512 d = _mm512_fmadd_ps(db, db, _mm512_fmadd_ps(dg, dg, _mm512_mul_ps(dr, dr)));
    return _mm512_max_ps(_mm512_fnmadd_ps(_mm512_set1_ps(0.8f * 64.0f), d, _mm512_set1_ps(0.8f)), _mm512_setzero_ps());
}

// `taps` taps for 32 pixels at a time (two vectors: two chains of sums
// hide each other's latency), the first `weighed` with their weight worked
// out, the others with it read: the least a tap can be. The taps' colours
// come from `colours` (three channels of 128 floats; 16 bytes apart from
// one tap to the next, as taps a step apart read them).
__attribute__((target("arch=x86-64-v4"))) float tapArithmetic(std::size_t groups, int taps, int weighed,
                                                              const float* colours, const float* weights) {
    __m512 all = _mm512_setzero_ps();
    for (std::size_t group = 0; group < groups; ++group) {
        // Each group's colours a little elsewhere, so no group's sums are another's.
        const float* c = colours + 4 * (group & 3);
        const __m512 cr0 = _mm512_loadu_ps(c), cg0 = _mm512_loadu_ps(c + 128), cb0 = _mm512_loadu_ps(c + 256);
        const __m512 cr1 = _mm512_loadu_ps(c + 16), cg1 = _mm512_loadu_ps(c + 144), cb1 = _mm512_loadu_ps(c + 272);
        Sums first{}, second{};
        int t = 0;
        for (; t < weighed; ++t) {
            const float* p = c + 4 * (t & 7);
            const __m512 r0 = _mm512_loadu_ps(p), g0 = _mm512_loadu_ps(p + 128), b0 = _mm512_loadu_ps(p + 256);
            const __m512 r1 = _mm512_loadu_ps(p + 16), g1 = _mm512_loadu_ps(p + 144), b1 = _mm512_loadu_ps(p + 272);
            addTap(first, tapWeight(r0, g0, b0, cr0, cg0, cb0), r0, g0, b0);
            addTap(second, tapWeight(r1, g1, b1, cr1, cg1, cb1), r1, g1, b1);
        }
        for (; t < taps; ++t) {
            const float* p = c + 4 * (t & 7);
            const float* w = weights + 4 * (t & 7);
            addTap(first, _mm512_loadu_ps(w), _mm512_loadu_ps(p), _mm512_loadu_ps(p + 128), _mm512_loadu_ps(p + 256));
            addTap(second, _mm512_loadu_ps(w + 16), _mm512_loadu_ps(p + 16), _mm512_loadu_ps(p + 144),
                   _mm512_loadu_ps(p + 272));
        }
        for (const Sums& s : {first, second})
            all = _mm512_add_ps(all, _mm512_add_ps(_mm512_add_ps(s.r, s.g), _mm512_add_ps(s.b, s.total)));
    }
    return _mm512_reduce_add_ps(all);
}
#endif

}  // namespace

void runFloor(benchmark::State& state, const Floor& floor) {
#ifdef SMOOTHING_FLOOR_WIDE
    if (!__builtin_cpu_supports("x86-64-v4")) {
        state.SkipWithError("the floor is written for AVX-512");
        return;
    }
    // Skin-like colours a little apart, so most weights are above the cut.
    alignas(64) float colours[384], weights[64];
    for (int i = 0; i < 384; ++i) colours[i] = 0.5f + 0.002f * static_cast<float>(i % 13) + 0.1f * static_cast<float>(i / 128);
    for (int i = 0; i < 64; ++i) weights[i] = 0.25f + 0.01f * static_cast<float>(i % 7);
    auto& pool = gpu::ThreadPool::shared();
    const std::size_t bands = pool.concurrency() * 4, groups = pixels / pixelsAtOnce;
    std::vector<float> results(bands);
    for (auto _ : state) {
        pool.parallelFor(bands, [&](std::size_t band) {
            results[band] = tapArithmetic((band + 1) * groups / bands - band * groups / bands, floor.taps, floor.weighed,
                                          colours, weights);
        });
        benchmark::DoNotOptimize(results.data());
    }
#else
    (void)floor;
    state.SkipWithError("the floor is written for AVX-512");
#endif
}

}  // namespace smoothingfloors
