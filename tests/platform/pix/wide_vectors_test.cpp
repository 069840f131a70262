// QUORIN_SIMD chooses the kernels' hand-written wide paths: "scalar" turns
// them off on any processor, "native" or nothing leaves them to the
// processor. The choice is read once, so each case runs in a fresh process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/pix/wide_vectors.h"

namespace {

TEST(WideVectors, QuorinSimdScalarTurnsTheWidePathsOff) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    const bool processor = __builtin_cpu_supports("x86-64-v4");
#else
    const bool processor = false;
#endif
    struct Case {
        const char* simd;  // nullptr: unset
        bool wide, scalar;
    };
    const Case cases[] = {{nullptr, processor, false}, {"native", processor, false}, {"scalar", false, true}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simd ? c.simd : "(unset)");
        if (c.simd)
            setenv("QUORIN_SIMD", c.simd, 1);
        else
            unsetenv("QUORIN_SIMD");
        EXPECT_EXIT(std::_Exit((pix::wideVectors() ? 1 : 0) | (pix::scalarRequested() ? 2 : 0)),
                    testing::ExitedWithCode((c.wide ? 1 : 0) | (c.scalar ? 2 : 0)), "");
    }
    unsetenv("QUORIN_SIMD");
}

}  // namespace
