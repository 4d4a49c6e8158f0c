// Child processes on Linux: fork, a pipe for the output, waitpid with a bound.

#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/Wait.h"

namespace tarvik::testing {

namespace {

using Clock = std::chrono::steady_clock;

// This process's environment with settings (NAME=VALUE) put in.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
    // An inherited entry is dropped when a setting starts with its name plus '=', so "PATH=/x"
    // replaces PATH but keeps PATHEXT; the settings go last.
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string current = *entry;
        const std::string name = current.substr(0, current.find('=') + 1);
        bool replaced = false;
        for (const std::string& setting : settings) replaced |= setting.starts_with(name);
        if (!replaced) all.push_back(current);
    }
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
}

// The pointers borrow the strings' buffers, which must outlive exec; exec requires the closing
// null.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by a signal has no exit code and yields -1.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Milliseconds left until deadline, at least 0.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options) {
    if (argv.empty()) return false;
    // Made before the fork: the child only calls what is safe after one.
    const std::vector<std::string> environment = EnvironmentWith(options.environment);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    int fds[2] = {-1, -1};
    if (options.pipeStdout && pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        if (options.pipeStdout) {
            close(fds[0]);
            close(fds[1]);
        }
        return false;
    }
    // After dup2 both pipe ends are closed, so the redirected stdout (and stderr) is the child's
    // only write end.
    if (pid == 0) {
        if (options.pipeStdout) {
            dup2(fds[1], STDOUT_FILENO);
            if (options.stderrToStdout) dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        if (options.discardStderr) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        }
        // exec returns only on failure; 127 then marks a program that could not start, and _exit
        // skips atexit handlers and the stdio buffers copied from the parent.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    // Closing the parent's write end lets reads see end of file once the child side closes the
    // pipe; readAll stops there.
    if (options.pipeStdout) {
        close(fds[1]);
        stdoutFd_ = fds[0];
    }
    return true;
}

bool ChildProcess::startFunction(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    // body's result becomes the exit status, of which the parent sees only the low 8 bits.
    if (pid == 0) _exit(body());
    pid_ = pid;
    return true;
}

std::string ChildProcess::readLine(int timeoutMs) {
    std::string line;
    if (stdoutFd_ < 0) return line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const int left = MsLeft(deadline);
        if (left == 0) return {};
        pollfd p{stdoutFd_, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return {};
        char c = 0;
        // One byte per read, so text after the newline stays in the pipe for the next call; a
        // timeout, end of file or read error drops the partial line and returns empty, as an empty
        // line does.
        if (read(stdoutFd_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout) {
    std::string text;
    if (stdoutFd_ < 0) return text;
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    while (true) {
        const int left = MsLeft(deadline);
        if (left == 0) return text;
        pollfd p{stdoutFd_, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return text;
        const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

int ChildProcess::waitForExit(int timeoutMs) {
    int status = 0;
    pid_t done = 0;
    // WNOHANG gives 0 while the child runs, its pid once reaped and -1 on error; pid_ <= 0 ends
    // the wait with done still 0.
    WaitUntil([&] { return pid_ <= 0 || (done = waitpid(pid_, &status, WNOHANG)) != 0; },
              std::chrono::milliseconds(timeoutMs));
    if (done == 0) {  // still running, or never started
        stop();
        return -1;
    }
    // Reaped, or waitpid failed: pid_ is cleared so stop does not signal a pid that may be reused.
    pid_ = -1;
    return done > 0 ? ExitCode(status) : -1;
}

int ChildProcess::join() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 ? ExitCode(status) : -1;
}

void ChildProcess::stop() {
    // The pipe is closed first, so a child writing to it gets SIGPIPE or EPIPE instead of blocking
    // on a full pipe.
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    const bool ended =
        WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(5));
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

}  // namespace tarvik::testing
