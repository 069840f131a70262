#include "platform/foundation/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whole cores for `quota` microseconds of CPU time in every `period`.
std::optional<std::size_t> coresOf(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    return static_cast<std::size_t>(std::max(1LL, (quota + period - 1) / period));
}

// Version 2: "max 100000" or "150000 100000".
std::optional<std::size_t> coresOfCpuMax(const fs::path& group) {
    auto text = readText(group / "cpu.max");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max") return std::nullopt;
    try {
        return coresOf(std::stoll(quota), period);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Version 1: a quota of -1 is none.
std::optional<std::size_t> coresOfCfs(const fs::path& group) {
    auto quota = readText(group / "cpu.cfs_quota_us"), period = readText(group / "cpu.cfs_period_us");
    if (!quota || !period) return std::nullopt;
    try {
        return coresOf(std::stoll(*quota), std::stoll(*period));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The tightest quota from `group` (a path inside `mount`) up to the mount
// itself. Inside a container the listed path may name the host's group,
// which the container's mount does not hold: the folders that exist count.
template <class Read>
std::optional<std::size_t> tightestUp(const fs::path& mount, const std::string& group, Read read) {
    std::optional<std::size_t> tightest;
    fs::path relative = fs::path(group).relative_path();
    for (;;) {
        if (auto cores = read(mount / relative)) tightest = std::min(tightest.value_or(*cores), *cores);
        if (relative.empty()) break;
        relative = relative.parent_path();
    }
    return tightest;
}

std::size_t affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<std::size_t> quotaCores(const std::string& selfGroups, const fs::path& mounts) {
    std::optional<std::size_t> tightest;
    auto take = [&](std::optional<std::size_t> cores) {
        if (cores) tightest = std::min(tightest.value_or(*cores), *cores);
    };
    std::istringstream lines(selfGroups);
    std::string line;
    while (std::getline(lines, line)) {
        // "hierarchy-id:controllers:path"; the path may itself hold colons.
        auto first = line.find(':');
        auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            take(tightestUp(mounts, group, coresOfCpuMax));
            continue;
        }
        std::vector<std::string> names;
        std::istringstream list(controllers);
        for (std::string name; std::getline(list, name, ',');) names.push_back(name);
        if (std::find(names.begin(), names.end(), "cpu") == names.end()) continue;
        // Mounted under the joined names ("cpu,cpuacct"), often linked as "cpu" too.
        for (const fs::path& mount : {mounts / controllers, mounts / "cpu"}) {
            std::error_code error;
            if (!fs::is_directory(mount, error)) continue;
            take(tightestUp(mount, group, coresOfCfs));
            break;
        }
    }
    return tightest;
}

std::size_t usableCores() {
    std::size_t cores = affinityCores();
    if (auto groups = readText("/proc/self/cgroup"))
        if (auto quota = quotaCores(*groups, "/sys/fs/cgroup")) cores = std::min(cores, *quota);
    return std::max<std::size_t>(1, cores);
}

}  // namespace foundation
