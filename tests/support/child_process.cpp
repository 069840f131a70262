/*
 * Restarts the running test program with one test selected and lets the caller wait for it to end.
 * spawnChild passes the caller's variables in the child's environment, and env reads such
 * variables, turning an unset one into an empty string. The pid goes on to waitFor, which also
 * reaps the child; -1 means the start failed and must not be passed on, since waitpid takes -1 as
 * any child.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace testsupport {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

pid_t spawnChild(const std::string& test, const std::vector<std::string>& variables) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::vector<std::string> args = {self, filter, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), variables.begin(), variables.end());
    // These arrays hold pointers into args and envs, so both vectors must be complete by now:
    // growing either later could move its strings and leave the pointers dangling.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child's own test report would only clutter the parent's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int result = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace testsupport
