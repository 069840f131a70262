// The shared worker pool's size: one thread per core the process may use.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>

#include "platform/foundation/usable_cores.h"
#include "platform/gpu/thread_pool.h"

namespace {

// Pins the process to the first two of `allowed`, then answers how many
// threads work on the shared pool's parallelFor as its exit status.
[[noreturn]] void exitWithPoolSizePinnedToTwo(const cpu_set_t& allowed) {
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &two);
        ++taken;
    }
    if (sched_setaffinity(0, sizeof two, &two) != 0) std::_Exit(100);
    std::_Exit(static_cast<int>(gpu::ThreadPool::shared().concurrency()));
}

// In a fresh process (the pool is made once), pinned to two cores before
// the pool's first use: two threads work on a parallelFor, not one per
// core of the machine.
TEST(ThreadPoolSize, SharedPoolRunsOneThreadPerCoreTheProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3 || foundation::usableCores() < 3) GTEST_SKIP() << "fewer than three usable cores";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithPoolSizePinnedToTwo(allowed), testing::ExitedWithCode(2), "");
}

}  // namespace
