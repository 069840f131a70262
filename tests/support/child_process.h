// Child processes of a test: the test program run again with one (disabled)
// child test selected and its orders in the environment, to be killed at a
// chosen moment. The child is the program started anew, not a bare fork: the
// platform's queues are threads, which a forked copy of a process that ran
// tests would not have.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

const char* env(const char* name);  // "" when unset
// Runs `test` (with --gtest_also_run_disabled_tests) with `variables`
// ("NAME=value") added to the environment; its pid, or -1.
pid_t spawnChild(const std::string& test, const std::vector<std::string>& variables);
int waitFor(pid_t pid);  // the wait status

}  // namespace testsupport
