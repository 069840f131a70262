// CPU time of the whole process (every thread), for benchmarks on a shared
// machine: the wall time per frame depends on what else runs, the work per
// frame does not.
#pragma once

#include <time.h>

namespace benchsupport {

// Milliseconds of CPU time this process has used so far.
inline double processMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace benchsupport
