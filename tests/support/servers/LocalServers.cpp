// Test servers as child processes: Python's http.server behind our handler
// script, and vsftpd with a configuration of its own.

#include "tests/support/servers/LocalServers.h"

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
#include <sstream>
#include <thread>

#if !defined(TARVIK_SERVERS_DIR) || !defined(TARVIK_TEST_PYTHON) || !defined(TARVIK_TEST_VSFTPD)
#error "servers.cmake names the script directory, the Python interpreter and vsftpd"
#endif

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

uint16_t ParsePort(const std::string& line) {
    char* end = nullptr;
    const long value = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || value <= 0 || value > 65535) return 0;
    return static_cast<uint16_t>(value);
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

LocalHttpServer::LocalHttpServer(Options options) : logPath_(files_.path() + "/.requests.log") {
    std::vector<std::string> argv = {TARVIK_TEST_PYTHON,
                                     std::string(TARVIK_SERVERS_DIR) + "/http_server.py",
                                     "--root",
                                     files_.path(),
                                     "--log",
                                     logPath_};
    if (!options.etag) argv.push_back("--no-etag");
    if (!options.lastModified) argv.push_back("--no-last-modified");
    if (options.stall) argv.push_back("--stall");
    if (options.stallAfterBytes >= 0) {
        argv.insert(argv.end(), {"--stall-after", std::to_string(options.stallAfterBytes)});
    }
    if (options.weakEtag) argv.push_back("--weak-etag");
    if (options.rateBytesPerSecond > 0) {
        argv.insert(argv.end(), {"--rate", std::to_string(options.rateBytesPerSecond)});
    }
    if (!options.tlsCertFile.empty()) {
        argv.insert(argv.end(),
                    {"--tls-cert", options.tlsCertFile, "--tls-key", options.tlsKeyFile});
        tls_ = true;
    }
    if (files_.path().empty() || !process_.start(argv, true)) return;
    port_ = ParsePort(process_.readLine(10000));
    if (port_ == 0) process_.stop();
}

std::string LocalHttpServer::url(std::string_view path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/" +
           std::string(path);
}

void LocalHttpServer::redirect(std::string_view name, std::string_view target, bool endlessBody) {
    std::string text(target);
    if (endlessBody) text += "\nendless";
    files_.putFile(std::string(name) + ".location", std::vector<uint8_t>(text.begin(), text.end()));
}

void LocalHttpServer::answerStatus(std::string_view name, int status, std::string_view retryAfter) {
    std::string text = std::to_string(status);
    if (!retryAfter.empty()) text += " " + std::string(retryAfter);
    files_.putFile(std::string(name) + ".status", std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::vector<Request> result;
    std::ifstream log(logPath_);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        Request r;
        std::string range;
        if (!(fields >> r.method >> r.path >> r.status >> r.bodyBytes >> r.clientPort >> range)) {
            continue;
        }
        if (range != "-") r.rangeStart = std::strtoll(range.c_str(), nullptr, 10);
        std::getline(fields >> std::ws, r.agent);
        result.push_back(r);
    }
    return result;
}

bool LocalHttpServer::waitForRequests(size_t n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (requests().size() < n) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

uint64_t LocalHttpServer::bodyBytesSent() const {
    uint64_t total = 0;
    for (const Request& r : requests()) total += r.bodyBytes;
    return total;
}

bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
    ChildProcess openssl;
    if (!openssl.start({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", keyFile, "-out", certFile},
                       true, true)) {
        return false;
    }
    return openssl.waitForExit(30000) == 0 && fs::exists(certFile) && fs::exists(keyFile);
}

LocalFtpServer::LocalFtpServer() {
    const uint16_t port = UnusedLocalPort();
    if (port == 0 || files_.path().empty() || config_.path().empty()) return;
    const std::string empty = config_.path() + "/empty";
    fs::create_directory(empty);
    const std::string conf = config_.path() + "/vsftpd.conf";
    {
        std::ofstream out(conf);
        out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
            << "listen_port=" << port << "\n"
            << "background=NO\nanonymous_enable=YES\nno_anon_password=YES\n"
            << "anon_root=" << files_.path() << "\n"
            << "local_enable=NO\nwrite_enable=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
            << "seccomp_sandbox=NO\nsecure_chroot_dir=" << empty << "\n"
            << "xferlog_enable=NO\ndirmessage_enable=NO\n";
    }
    // vsftpd reads only a configuration that is private to its owner.
    chmod(conf.c_str(), 0600);
    if (!process_.start({TARVIK_TEST_VSFTPD, conf}, false)) return;
    if (WaitUntilListening(port, 10000)) {
        port_ = port;
    } else {
        process_.stop();
    }
}

std::string LocalFtpServer::url(std::string_view path) const {
    return "ftp://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

}  // namespace tarvik::testing
