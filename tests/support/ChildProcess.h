#pragma once
// The one way tests start processes: a program with its arguments and extra
// environment, its output readable through a pipe, waited for with a bound and
// killed when the bound passes. On Linux (ChildProcess.cpp) also a forked copy
// of the test itself running a function. The Windows build's servers start
// their Linux programs through Wine's /bin/sh (servers/win32/ServerProcesses.cpp
// implements start, readLine, waitForExit, join and stop there).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tarvik::testing {

class ChildProcess {
  public:
    struct Options {
        bool pipeStdout = false;                    // standard output readable (readLine, readAll)
        bool stderrToStdout = false;                // standard error into the same pipe
        bool discardStderr = false;                 // standard error to /dev/null
        std::vector<std::string> environment = {};  // NAME=VALUE set for the child
    };

    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (searched in PATH).
    bool start(const std::vector<std::string>& argv, const Options& options);
    bool start(const std::vector<std::string>& argv) { return start(argv, Options{}); }
#ifndef _WIN32
    // Forks: the child runs body and ends with its result as exit code.
    bool startFunction(const std::function<int()>& body);
    // All the child wrote to the pipe until it closed it, waiting up to timeout;
    // what came before the time ran out.
    std::string readAll(std::chrono::milliseconds timeout);
#endif
    // The next line the child wrote, waiting up to timeoutMs; empty on failure.
    std::string readLine(int timeoutMs);
    // Waits up to timeoutMs for the child to end: its exit code, or -1 when it
    // did not end normally or was still running (it is then stopped).
    int waitForExit(int timeoutMs);
    // Blocks until the child ends (for children bounded by their own time limit).
    int join();
    // Ends the child (SIGTERM, SIGKILL when that is not heeded) and collects it.
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::string outputFile_;  // Windows build: where the child's stdout goes
};

}  // namespace tarvik::testing
