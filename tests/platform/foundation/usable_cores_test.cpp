// The cores a process may use: its CPU affinity, and the control groups'
// CPU quota read from a stand-in mount of both versions' files.
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/usable_cores.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folders are made first because an output stream does not create them. The stream is a
// temporary, so it is flushed and closed by the end of the statement and the text is on disk
// before quotaCores reads it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// One mount and the core count expected from it. selfGroups has the form of a process's own group
// list, a line of id, controllers and path for each hierarchy; `cores` is empty where no quota
// applies.
struct QuotaCase {
    const char* what;
    const char* selfGroups;
    std::vector<std::pair<const char*, const char*>> files;  // under the mount
    std::optional<std::size_t> cores;
};

TEST(UsableCores, QuotaIsTheTightestOfTheGroupAndItsParents) {
    // The expected count is quota over period, rounded up: 150000 / 100000 is 1.5 and gives 2,
    // 20000 / 100000 is 0.2 and gives 1, 250000 / 100000 is 2.5 and gives 3.
    const std::vector<QuotaCase> cases = {
        {"v2, no limit", "0::/job\n", {{"job/cpu.max", "max 100000\n"}}, std::nullopt},
        {"v2, two cores", "0::/job\n", {{"job/cpu.max", "200000 100000\n"}}, 2},
        {"v2, a part core rounds up", "0::/job\n", {{"job/cpu.max", "150000 100000\n"}}, 2},
        {"v2, less than a core is one", "0::/job\n", {{"job/cpu.max", "20000 100000\n"}}, 1},
        {"v2, the parent is tighter", "0::/ci/job\n",
         {{"ci/cpu.max", "300000 100000\n"}, {"ci/job/cpu.max", "max 100000\n"}}, 3},
        {"v2, the group is tighter", "0::/ci/job\n",
         {{"ci/cpu.max", "600000 100000\n"}, {"ci/job/cpu.max", "400000 100000\n"}}, 4},
        {"v2, a container sees its own group at the mount", "0::/host/path/ctr\n", {{"cpu.max", "200000 100000\n"}}, 2},
        {"v1, joined mount", "4:memory:/x\n3:cpu,cpuacct:/job\n",
         {{"cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}}, 3},
        {"v1, no quota", "1:cpu:/job\n",
         {{"cpu/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        {"v1, the cpu controller only counts", "2:cpuacct:/job\n",
         {{"cpuacct/job/cpu.cfs_quota_us", "100000\n"}, {"cpuacct/job/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        {"nothing mounted", "0::/job\n", {}, std::nullopt},
        {"unreadable text", "0::/job\n", {{"job/cpu.max", "lots 100000\n"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a quota file from one case cannot limit the next.
        testsupport::TempFolder mounts;
        for (const auto& [file, text] : c.files) write(mounts.path() / file, text);
        EXPECT_EQ(foundation::quotaCores(c.selfGroups, mounts.path()), c.cores);
    }
}

// Pinned to fewer cores than the machine has, the count follows the pin
// (the calling thread's affinity is what a pool it starts inherits).
TEST(UsableCores, FollowTheAffinity) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The allowed CPU numbers need not start at 0 or be contiguous, so the pins below pick from
    // this list.
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    const std::size_t before = foundation::usableCores();
    // Not an equality: a CPU quota on the machine running the test can lower the count below the
    // affinity.
    EXPECT_LE(before, cpus.size());
    for (std::size_t pinned : {std::size_t{1}, std::size_t{2}}) {
        if (pinned > cpus.size()) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < pinned; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        // With a quota of one core, pinning to two still gives one, hence the minimum. A mismatch
        // here does not end the test, so the full mask is put back below either way.
        EXPECT_EQ(foundation::usableCores(), std::min(pinned, before)) << pinned << " cores pinned";
        ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    }
    EXPECT_EQ(foundation::usableCores(), before);
}

}  // namespace
