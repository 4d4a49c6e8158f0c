#pragma once
// Runs a function in a forked child process and collects its exit status.

#include <signal.h>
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

// The child's exit code, or -1 when it did not end normally; a child still
// running after 60 s is killed and counts as not ending normally.
inline int WaitChild(pid_t pid) {
    int status = 0;
    for (int waited = 0; waited < 60 * 50; ++waited) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        ::usleep(20 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace platform::testing
