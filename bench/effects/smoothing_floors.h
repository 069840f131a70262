// Floors of the edge-preserving smoothings at 4K: the arithmetic their taps
// cannot do without, run on the compute workers over as many pixels as a
// 4K frame holds, with the taps' colours in the first-level cache. What a
// kernel adds beyond these (widening, narrowing, reading the frame) is its
// own cost, so a floor row against the frame copy says how near the goal a
// kernel could come at best.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace smoothingfloors {

struct Floor {
    std::string name;  // the benchmark's name
    int taps;          // taps summed for each pixel
    int weighed;       // of them, taps whose weight is worked out (the others' weights are read)
    int copies;        // frame copies the kernel's passes must make at least (reads and writes of whole frames)
    std::string why;
};

// The floors: 81 taps with every weight worked out, 81 taps sharing each
// weight with the mirror-image tap, and the skin smoothing's two passes of
// nine taps.
const std::vector<Floor>& floors();

// Times the arithmetic of `floor` for the pixels of a 4K frame on the
// compute workers (skipped where the processor has no AVX-512).
void runFloor(benchmark::State& state, const Floor& floor);

}  // namespace smoothingfloors
