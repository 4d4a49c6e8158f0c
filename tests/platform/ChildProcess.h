#pragma once
// Runs a function in a forked child process and collects its exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace platform::testing {

// The child's pid; the child runs body and ends with its result as exit code.
inline pid_t StartChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// The child's exit code, or -1 when it did not end normally.
inline int WaitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::testing
