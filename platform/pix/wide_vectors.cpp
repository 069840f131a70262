#include "platform/pix/wide_vectors.h"

#include <cstdlib>
#include <cstring>

namespace pix {

namespace {

// Every feature of the x86-64-v4 level the wide paths are built for, asked
// one by one: clang has no name for the level in its run-time test.
bool processorRunsWideVectors() {
#if defined(QUORIN_HAS_WIDE_VECTORS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512cd") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

}  // namespace

bool scalarRequested() {
    static const bool scalar = [] {
        const char* choice = std::getenv("QUORIN_SIMD");
        return choice && std::strcmp(choice, "scalar") == 0;
    }();
    return scalar;
}

bool wideVectors() {
    static const bool wide = !scalarRequested() && processorRunsWideVectors();
    return wide;
}

}  // namespace pix
