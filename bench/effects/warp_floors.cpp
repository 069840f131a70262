// Floors of the warping effects on a 4K frame: the work no way of computing
// them can skip, on the compute workers in bands of rows as the frame copy
// runs, so that each prints beside the copy what its effect costs at least.
// - "floor swirl reads": each pixel's two 64-bit reads (its 2 x 2 block) at
//   the swirl's turned positions for the bench's setting (radius half the
//   width, twist 1), one 32-bit write; the reads' offsets come from a table
//   made before the timing, which streams as many bytes as the frame; in
//   strips of 128 columns down each band, the order the swirl reads in.
// - "floor zoom multiply-adds": 9 taps x 4 bilinear reads x 3 channels =
//   108 multiply-adds a pixel, their inputs held in cache.
// - "floor motion multiply-adds": 13 taps x 3 channels = 39 a pixel, likewise.
// The multiply-adds run 16 to an instruction on AVX-512 processors, as the
// kernels do; elsewhere the rows are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"

namespace {

constexpr int width = 3840, height = 2160;

// Runs rows(y0, y1) over the frame's rows in bands on the workers, once per iteration.
template <class Rows>
void eachIteration(benchmark::State& state, const Rows& rows) {
    for (auto _ : state) benchsupport::onWorkers(height, rows);
}

void swirlReads(benchmark::State& state) {
    std::vector<std::uint32_t> in(static_cast<std::size_t>(width) * height), out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::int32_t> reads(in.size());
    const double cx = width / 2.0, cy = height / 2.0, radius = width / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sx = x + 0.5, sy = y + 0.5;
            const double dx = sx - cx, dy = sy - cy, d = std::hypot(dx, dy);
            if (d < radius) {
                const double turn = (radius - d) / radius * ((radius - d) / radius) * 8.0;
                sx = cx + dx * std::cos(turn) - dy * std::sin(turn), sy = cy + dx * std::sin(turn) + dy * std::cos(turn);
            }
            const int xa = std::clamp(static_cast<int>(sx - 0.5), 0, width - 2);
            const int ya = std::clamp(static_cast<int>(sy - 0.5), 0, height - 2);
            reads[static_cast<std::size_t>(y) * width + x] = ya * width + xa;
        }
    // In strips of 128 columns down the band, as the swirl reads.
    eachIteration(state, [&](int y0, int y1) {
        for (int strip = 0; strip < width; strip += 128)
            for (int y = y0; y < y1; ++y)
                for (int x = strip; x < strip + 128; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                    std::uint64_t top, bottom;
                    std::memcpy(&top, in.data() + reads[i], sizeof top);
                    std::memcpy(&bottom, in.data() + reads[i] + width, sizeof bottom);
                    const std::uint64_t all = top ^ bottom;
                    out[i] = static_cast<std::uint32_t>(all ^ (all >> 32));
                }
    });
    benchmark::DoNotOptimize(out.data());
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
using Lanes = float __attribute__((vector_size(64)));

// `taps` x 3 multiply-adds for each pixel of rows y0 ... y1, 16 pixels to an
// instruction, the inputs a row of each channel held in cache.
template <int taps>
__attribute__((target("arch=x86-64-v4"))) void multiplyAdds(int y0, int y1, const float* planes, float* sums) {
    constexpr int span = 256;  // floats of a channel's row in cache
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; x += 16) {
            const int at = x % (span - 64);
            Lanes r = {}, g = {}, b = {};
            for (int t = 0; t < taps; ++t) {
                const float weight = 0.01f * static_cast<float>(t + 1);
                Lanes pr, pg, pb;
                std::memcpy(&pr, planes + at + t, sizeof pr);
                std::memcpy(&pg, planes + span + at + t, sizeof pg);
                std::memcpy(&pb, planes + 2 * span + at + t, sizeof pb);
                r += weight * pr, g += weight * pg, b += weight * pb;
            }
            const Lanes sum = r + g + b;
            std::memcpy(sums + (y % 4) * 16, &sum, sizeof sum);
        }
}

template <int taps>
void multiplyAddFloor(benchmark::State& state) {
    if (!__builtin_cpu_supports("x86-64-v4")) {
        state.SkipWithError("needs AVX-512");
        return;
    }
    eachIteration(state, [](int y0, int y1) {
        alignas(64) float planes[3 * 256], sums[64];
        for (int i = 0; i < 3 * 256; ++i) planes[i] = static_cast<float>(i % 251);
        multiplyAdds<taps>(y0, y1, planes, sums);
        benchmark::DoNotOptimize(sums);
    });
}

BENCHMARK(multiplyAddFloor<36>)->Name("floor zoom multiply-adds/3840x2160")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(multiplyAddFloor<13>)->Name("floor motion multiply-adds/3840x2160")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
#endif

BENCHMARK(swirlReads)->Name("floor swirl reads/3840x2160")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
