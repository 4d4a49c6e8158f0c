#pragma once
// HTTP and FTP servers on 127.0.0.1 for tests: each runs as a child process on a
// free port, serves the files of its own temporary directory and is stopped by
// its destructor. In the Windows build under Wine the servers are the same
// Linux programs, started through /bin/sh (win32/LocalServers.cpp).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace tarvik::testing {

// A temporary directory whose files a server publishes.
class ServedDirectory {
  public:
    ServedDirectory();
    ~ServedDirectory();
    ServedDirectory(const ServedDirectory&) = delete;
    ServedDirectory& operator=(const ServedDirectory&) = delete;

    // The directory as the servers see it (a Linux path).
    const std::string& path() const { return path_; }
    // Replaces the file at once (a server never sees half of it).
    void putFile(std::string_view name, const std::vector<uint8_t>& bytes);
    void setModifiedTime(std::string_view name, std::time_t when);

  private:
    std::string path_;
};

class LocalHttpServer {
  public:
    struct Options {
        bool etag = true;
        bool lastModified = true;
        bool stall = false;          // accept connections, never answer
        int stallAfterBytes = -1;    // from 0: send headers and so many body bytes, then hold
        bool weakEtag = false;       // W/"..." entity tags
        int rateBytesPerSecond = 0;  // above 0: bodies are sent at this rate
        std::string tlsCertFile;     // with a certificate and key: HTTPS
        std::string tlsKeyFile;
    };
    struct Request {
        std::string method;
        std::string path;
        int status = 0;
        uint64_t bodyBytes = 0;
        uint16_t clientPort = 0;  // the connection the request came on
        int64_t rangeStart = -1;  // first byte of a 206 answer; -1 for a whole one
        std::string agent;
    };

    LocalHttpServer() : LocalHttpServer(Options{}) {}
    explicit LocalHttpServer(Options options);

    bool started() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    ServedDirectory& files() { return files_; }
    // GET /name answers 302 with Location: target (with endlessBody, a body
    // that never ends).
    void redirect(std::string_view name, std::string_view target, bool endlessBody = false);
    // GET /name answers status with no body, and a Retry-After when one is given.
    void answerStatus(std::string_view name, int status, std::string_view retryAfter = {});
    uint64_t bodyBytesSent() const;
    // Requests answered so far, from the server's log.
    std::vector<Request> requests() const;
    // Waits (real time, at most 10 s) until n requests are logged; false at the deadline.
    bool waitForRequests(size_t n) const;

  private:
    ServedDirectory files_;
    std::string logPath_;
    ChildProcess process_;
    uint16_t port_ = 0;
    bool tls_ = false;
};

class LocalFtpServer {
  public:
    LocalFtpServer();

    bool started() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    ServedDirectory& files() { return files_; }

  private:
    ServedDirectory files_;
    ServedDirectory config_;
    ChildProcess process_;
    uint16_t port_ = 0;
};

// A listener on 127.0.0.1 that never accepts, its queue filled by
// connections of its own: a further connection attempt hangs in the connect
// phase, as towards a host that drops packets.
class FullListener {
  public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    bool ready() const { return port_ != 0; }
    uint16_t port() const { return port_; }

  private:
    int listener_ = -1;
    std::vector<int> fillers_;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (a moment ago).
uint16_t UnusedLocalPort();
// Waits (sleeping between tries, at most timeoutMs) until something accepts
// connections on port of 127.0.0.1.
bool WaitUntilListening(uint16_t port, int timeoutMs);

// The name under which this program opens a file a server sees at serverPath.
std::string LocalFileName(const std::string& serverPath);
// Makes the file at serverPath readable by its owner only.
bool MakeOwnerOnly(const std::string& serverPath);

// Writes a self-signed certificate for 127.0.0.1 and its key; false on failure.
bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace tarvik::testing
