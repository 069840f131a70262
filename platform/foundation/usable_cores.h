// How many cores this process may run on, for sizing worker pools: the CPUs
// its affinity allows, fewer when a control group's CPU quota grants less
// time than that. The machine's own count overstates both under `taskset`,
// a container's CPU limit or a CI runner's quota.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

// At least 1. Read afresh on each call (affinity can change); callers that
// size a pool read it once.
std::size_t usableCores();

// The cores the control-group CPU quota allows the process (time per period,
// rounded up), the tightest of its group and the groups above it; nullopt
// when none sets a quota. `selfGroups` is the text of /proc/self/cgroup,
// `mounts` the folder the control groups are mounted under (/sys/fs/cgroup):
// version 2 reads `cpu.max`, version 1 `cpu.cfs_quota_us` and
// `cpu.cfs_period_us` of the hierarchy holding the cpu controller.
std::optional<std::size_t> quotaCores(const std::string& selfGroups, const std::filesystem::path& mounts);

}  // namespace foundation
