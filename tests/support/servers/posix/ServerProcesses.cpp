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

#include "tests/support/Wait.h"
#include "tests/support/servers/LocalServers.h"

namespace tarvik::testing {
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX in place, so the pattern string becomes the new path. Failure
// returns an empty path, which the servers test through path().empty().
std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvik-served-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    // Readable by the unprivileged account an FTP server serves anonymous users as.
    chmod(pattern.c_str(), 0755);
    return pattern;
}

// A blocking connect to loopback: a port with no listener is refused at once, so each check is
// short.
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
    return WaitUntil([port] { return CanConnect(port); }, std::chrono::milliseconds(timeoutMs),
                     std::chrono::milliseconds(20));
}

// Binding port 0 lets the system pick a free port, and getsockname reads which one. The socket is
// closed again, so the port is only free as of that moment.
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

// The backlog is 0 and nothing ever accepts. Each non-blocking connect either completes, taking a
// queue slot, or stays in progress. The first one still pending after 200 ms shows the queue is
// full, and sets port_. If all 16 complete or a socket cannot be made, port_ stays 0 and ready()
// is false.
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

// Filler connections are closed before the listener.
FullListener::~FullListener() {
    for (const int fd : fillers_) close(fd);
    if (listener_ >= 0) close(listener_);
}

ServedDirectory::ServedDirectory() : path_(MakeTempDir()) {}

ServedDirectory::~ServedDirectory() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// Writes to .part-name and then renames it over name, so a reader sees either the old file or the
// whole new one. Mode 0644 lets the unprivileged FTP account read it.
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
    // Access and modification times are both set to when, with zero nanoseconds.
    timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, target.c_str(), times, 0);
}

// On Linux the servers and this program share one filesystem view, so the name is unchanged.
std::string LocalFileName(const std::string& serverPath) { return serverPath; }

bool MakeOwnerOnly(const std::string& path) { return chmod(path.c_str(), 0600) == 0; }

}  // namespace tarvik::testing
