// The servers' processes, files and sockets on Linux.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/servers/LocalServers.h"

namespace tarvik::testing {
namespace fs = std::filesystem;

namespace {

std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvik-served-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    // Readable by the unprivileged account an FTP server serves anonymous users as.
    chmod(pattern.c_str(), 0755);
    return pattern;
}

bool CanConnect(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}
}  // namespace

bool WaitUntilListening(uint16_t port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CanConnect(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

uint16_t UnusedLocalPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

FullListener::FullListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    // Connect until one attempt is left waiting: the queue is then full.
    for (int i = 0; i < 16; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        fillers_.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        if (errno == EINPROGRESS && poll(&p, 1, 200) == 0) {
            port_ = ntohs(addr.sin_port);
            return;
        }
    }
}

FullListener::~FullListener() {
    for (const int fd : fillers_) close(fd);
    if (listener_ >= 0) close(listener_);
}

ServedDirectory::ServedDirectory() : path_(MakeTempDir()) {}

ServedDirectory::~ServedDirectory() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

void ServedDirectory::putFile(std::string_view name, const std::vector<uint8_t>& bytes) {
    const fs::path target = fs::path(path_) / name;
    const fs::path temp = fs::path(path_) / (".part-" + std::string(name));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    chmod(temp.c_str(), 0644);
    fs::rename(temp, target);
}

void ServedDirectory::setModifiedTime(std::string_view name, std::time_t when) {
    const fs::path target = fs::path(path_) / name;
    timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, target.c_str(), times, 0);
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool pipeStdout,
                         bool discardStderr) {
    int fds[2] = {-1, -1};
    if (pipeStdout && pipe(fds) != 0) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        if (pipeStdout) {
            close(fds[0]);
            close(fds[1]);
        }
        return false;
    }
    if (pid == 0) {
        if (pipeStdout) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        if (discardStderr) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    pid_ = pid;
    if (pipeStdout) {
        close(fds[1]);
        stdoutFd_ = fds[0];
    }
    return true;
}

std::string ChildProcess::readLine(int timeoutMs) {
    std::string line;
    if (stdoutFd_ < 0) return line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{stdoutFd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char c = 0;
        if (read(stdoutFd_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
}

int ChildProcess::waitForExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return -1;
}

int ChildProcess::join() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop() {
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string LocalFileName(const std::string& serverPath) { return serverPath; }

bool MakeOwnerOnly(const std::string& path) { return chmod(path.c_str(), 0600) == 0; }

}  // namespace tarvik::testing
