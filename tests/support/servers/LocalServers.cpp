// Test servers as child processes: Python's http.server behind our handler
// script, and vsftpd with a configuration of its own.

#include "tests/support/servers/LocalServers.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Wait.h"

#if !defined(TARVIK_SERVERS_DIR) || !defined(TARVIK_TEST_PYTHON) || !defined(TARVIK_TEST_VSFTPD)
#error "servers.cmake names the script directory, the Python interpreter and vsftpd"
#endif

namespace tarvik::testing {
namespace fs = std::filesystem;

namespace {

// strtol skips leading whitespace and ignores trailing text: "8123\n" gives 8123. "", "abc", "0"
// and "70000" all give 0, which callers treat as no port.
uint16_t ParsePort(const std::string& line) {
    char* end = nullptr;
    const long value = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || value <= 0 || value > 65535) return 0;
    return static_cast<uint16_t>(value);
}

}  // namespace

// logPath_ can be built from files_.path() because files_ is declared first and so is constructed
// first. The log is a dot file inside the served directory.
LocalHttpServer::LocalHttpServer(Options options) : logPath_(files_.path() + "/.requests.log") {
    std::vector<std::string> argv = {TARVIK_TEST_PYTHON,
                                     std::string(TARVIK_SERVERS_DIR) + "/http_server.py",
                                     "--root",
                                     files_.path(),
                                     "--log",
                                     logPath_};
    // Each option adds a flag for the handler script only when it differs from the default.
    if (!options.etag) argv.push_back("--no-etag");
    if (!options.lastModified) argv.push_back("--no-last-modified");
    if (options.stall) argv.push_back("--stall");
    // Zero is a real setting (headers, then no body bytes), so the test is >= 0.
    if (options.stallAfterBytes >= 0) {
        argv.insert(argv.end(), {"--stall-after", std::to_string(options.stallAfterBytes)});
    }
    if (options.weakEtag) argv.push_back("--weak-etag");
    if (options.rateBytesPerSecond > 0) {
        argv.insert(argv.end(), {"--rate", std::to_string(options.rateBytesPerSecond)});
    }
    // HTTPS is chosen by the certificate file alone; the key file is passed on as given.
    if (!options.tlsCertFile.empty()) {
        argv.insert(argv.end(),
                    {"--tls-cert", options.tlsCertFile, "--tls-key", options.tlsKeyFile});
        tls_ = true;
    }
    // With no served directory or no child, port_ stays 0 and started() is false.
    if (files_.path().empty() || !process_.start(argv, {.pipeStdout = true})) return;
    // The server announces its port as the first line of its output, awaited for up to 10 s. No
    // port means the child is stopped again.
    port_ = ParsePort(process_.readLine(10000));
    if (port_ == 0) process_.stop();
}

std::string LocalHttpServer::url(std::string_view path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/" +
           std::string(path);
}

// The answer is stored as a side file, name.location: the target on its first line, and "endless"
// on a second when a never-ending body is asked for.
void LocalHttpServer::redirect(std::string_view name, std::string_view target, bool endlessBody) {
    std::string text(target);
    if (endlessBody) text += "\nendless";
    files_.putFile(std::string(name) + ".location", std::vector<uint8_t>(text.begin(), text.end()));
}

// answerStatus("x", 503, "5") writes "503 5" into x.status.
void LocalHttpServer::answerStatus(std::string_view name, int status, std::string_view retryAfter) {
    std::string text = std::to_string(status);
    if (!retryAfter.empty()) text += " " + std::string(retryAfter);
    files_.putFile(std::string(name) + ".status", std::vector<uint8_t>(text.begin(), text.end()));
}

// Each log line holds method, path, status, body bytes, client port and range start, then the
// agent, which may contain spaces. Lines with fewer than six fields are skipped, a range of "-"
// keeps -1, and a missing log yields an empty list.
std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::vector<Request> result;
    std::ifstream log(LocalFileName(logPath_));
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

// Rereads the whole log on each check, every 20 ms, for up to 10 s.
bool LocalHttpServer::waitForRequests(size_t n) const {
    return WaitUntil([&] { return requests().size() >= n; }, std::chrono::seconds(10),
                     std::chrono::milliseconds(20));
}

// Sums over every logged request, so two answers of 100 and 50 body bytes give 150.
uint64_t LocalHttpServer::bodyBytesSent() const {
    uint64_t total = 0;
    for (const Request& r : requests()) total += r.bodyBytes;
    return total;
}

// Produces a one-day certificate with an unencrypted 2048-bit RSA key. The subjectAltName carries
// the IP so clients that match on the address accept it. Success needs exit status 0 within 30 s
// and both files present.
bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
    ChildProcess openssl;
    if (!openssl.start({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", keyFile, "-out", certFile},
                       {.pipeStdout = true, .discardStderr = true})) {
        return false;
    }
    return openssl.waitForExit(30000) == 0 && fs::exists(LocalFileName(certFile)) &&
           fs::exists(LocalFileName(keyFile));
}

LocalFtpServer::LocalFtpServer() {
    // The port is chosen here and written into the configuration, because vsftpd listens where it
    // is told instead of reporting a port.
    const uint16_t port = UnusedLocalPort();
    if (port == 0 || files_.path().empty() || config_.path().empty()) return;
    // An empty directory for secure_chroot_dir.
    const std::string empty = config_.path() + "/empty";
    fs::create_directory(LocalFileName(empty));
    const std::string conf = config_.path() + "/vsftpd.conf";
    {
        // Binary: vsftpd reads no carriage returns.
        std::ofstream out(LocalFileName(conf), std::ios::binary);
        // Listens on IPv4 loopback only and stays in the foreground (background=NO), so the child
        // process is the server itself. Access is anonymous and read-only.
        out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
            << "listen_port=" << port << "\n"
            << "background=NO\nanonymous_enable=YES\nno_anon_password=YES\n"
            << "anon_root=" << files_.path() << "\n"
            << "local_enable=NO\nwrite_enable=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
            << "seccomp_sandbox=NO\nsecure_chroot_dir=" << empty << "\n"
            << "xferlog_enable=NO\ndirmessage_enable=NO\n";
    }
    // vsftpd reads only a configuration that is private to its owner.
    if (!MakeOwnerOnly(conf)) return;
    if (!process_.start({TARVIK_TEST_VSFTPD, conf})) return;
    // Readiness is found by connecting, for up to 10 s. Only then is port_ set; otherwise the
    // child is stopped and started() stays false.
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
