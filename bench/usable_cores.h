// The cores this process may run on: its CPU affinity, as taskset sets it.
// A pinned bench has fewer of them than the machine has threads, and its
// figures per core must count the ones it had.
#pragma once

#include <algorithm>
#include <thread>

#include <sched.h>

namespace benchsupport {

inline unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace benchsupport
