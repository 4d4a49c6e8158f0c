// The servers' processes, files and sockets in the Windows build under Wine.
// The servers are the Linux programs: Wine starts a Linux executable named in
// CreateProcess, here /bin/sh, which runs them. Their standard output cannot
// reach a Windows pipe, so it goes to a file beside a file with their process
// id and one with their exit status. The Linux path /a/b is Z:\a\b here.

// Winsock before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>
// (a group of its own, kept in this order)
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Wait.h"
#include "tests/support/servers/LocalServers.h"

namespace tarvik::testing {
namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kStep(20);

// WSAStartup runs once, on the first call, through the static initializer; every later call
// returns the cached result.
bool WinsockReady() {
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

// A Linux path under /tmp no other test process uses.
std::string UniqueTempPath(std::string_view prefix) {
    // Process id, tick count and a per-process counter, for example
    // "/tmp/tarvik-served-1234-5678901-0".
    static std::atomic<unsigned> counter{0};
    return "/tmp/" + std::string(prefix) + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64()) + "-" + std::to_string(counter++);
}

// Single quotes make the shell take everything literally. Each ' becomes '\'' (close the quote,
// add an escaped quote, reopen), so "it's" becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Starts /bin/sh -c command (no double quotes in command); false when it cannot start.
bool StartShell(const std::string& command) {
    // The Linux shell is named by its Z: path. The command is wrapped in double quotes on the
    // Windows command line, which is why it may contain none itself.
    std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return false;
    }
    // Both handles are closed at once; the child runs on, and its id and status arrive through
    // files.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

// The file's first line, once it has one; waits at most timeoutMs.
std::string FirstLine(const std::string& path, int timeoutMs) {
    std::string line;
    WaitUntil(
        [&] {
            std::ifstream in(LocalFileName(path));
            // A line counts only when more follows it, such as its newline, so a line still being
            // written is not taken.
            return static_cast<bool>(std::getline(in, line)) && !in.eof();
        },
        std::chrono::milliseconds(timeoutMs), kStep);
    return line;
}

// Empty text, as after a timeout, gives -1.
int ExitStatus(const std::string& text) { return text.empty() ? -1 : std::atoi(text.c_str()); }

bool CanConnect(uint16_t port) {
    if (!WinsockReady()) return false;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    closesocket(s);
    return ok;
}

}  // namespace

// "/tmp/a/b" becomes "Z:\tmp\a\b".
std::string LocalFileName(const std::string& serverPath) {
    std::string name = "Z:" + serverPath;
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

// The Unix permission bits are set by running chmod as a Linux program through ChildProcess.
bool MakeOwnerOnly(const std::string& serverPath) {
    ChildProcess chmod;
    return chmod.start({"chmod", "600", serverPath}) && chmod.waitForExit(10000) == 0;
}

bool WaitUntilListening(uint16_t port, int timeoutMs) {
    return WaitUntil([port] { return CanConnect(port); }, std::chrono::milliseconds(timeoutMs),
                     kStep);
}

uint16_t UnusedLocalPort() {
    if (!WinsockReady()) return 0;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    closesocket(s);
    return port;
}

// Same scheme as the Linux build. ioctlsocket makes each socket non-blocking, WSAEWOULDBLOCK marks
// a connect in progress, and select waits 200000 µs (200 ms) for it.
FullListener::FullListener() {
    if (!WinsockReady()) return;
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener == INVALID_SOCKET) return;
    // The SOCKET is kept in the int fields shared with the Linux build.
    listener_ = static_cast<int>(listener);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener, 0) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    // Connect until one attempt is left waiting: the queue is then full.
    for (int i = 0; i < 16; ++i) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        if (s == INVALID_SOCKET) return;
        fillers_.push_back(static_cast<int>(s));
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
        if (WSAGetLastError() != WSAEWOULDBLOCK) return;
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        timeval wait{0, 200000};
        if (select(0, nullptr, &writable, nullptr, &wait) == 0) {
            port_ = ntohs(addr.sin_port);
            return;
        }
    }
}

FullListener::~FullListener() {
    for (const int s : fillers_) closesocket(static_cast<SOCKET>(s));
    if (listener_ >= 0) closesocket(static_cast<SOCKET>(listener_));
}

// The directory is made under its Z: name, while path_ keeps the Linux form the servers use. path_
// stays empty on failure.
ServedDirectory::ServedDirectory() {
    const std::string path = UniqueTempPath("tarvik-served-");
    if (CreateDirectoryA(LocalFileName(path).c_str(), nullptr)) path_ = path;
}

ServedDirectory::~ServedDirectory() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(LocalFileName(path_), ec);
}

void ServedDirectory::putFile(std::string_view name, const std::vector<uint8_t>& bytes) {
    const std::string target = LocalFileName(path_ + "/" + std::string(name));
    const std::string temp = LocalFileName(path_ + "/.part-" + std::string(name));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // MOVEFILE_REPLACE_EXISTING lets a new file take the place of an existing one of the same
    // name.
    MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void ServedDirectory::setModifiedTime(std::string_view name, std::time_t when) {
    const std::string target = LocalFileName(path_ + "/" + std::string(name));
    HANDLE file = CreateFileA(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // 100-nanosecond ticks since 1601-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(when) + 11644473600ull) * 10000000ull;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(file, nullptr, &time, &time);
    CloseHandle(file);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options) {
    if (argv.empty()) return false;
    outputFile_ = UniqueTempPath("tarvik-child-");
    std::string command;
    if (!options.environment.empty()) command = "env ";
    for (const std::string& setting : options.environment) command += ShellQuote(setting) + " ";
    for (const std::string& a : argv) command += ShellQuote(a) + " ";
    command += options.pipeStdout ? "> " + outputFile_ : "> /dev/null";
    // fd 3 is the shell's original standard error, saved by the script below before it silences
    // its own messages.
    command += options.discardStderr ? " 2> /dev/null" : options.stderrToStdout ? " 2>&1" : " 2>&3";
    // The child's id first, its exit status when it ends. The shell's own
    // messages (a stopped child's "Terminated") go nowhere.
    const std::string script = "exec 3>&2 2> /dev/null; " + command + " & echo $! > " +
                               outputFile_ + ".pid; wait $!; echo $? > " + outputFile_ + ".exit";
    if (!StartShell(script)) return false;
    const std::string pid = FirstLine(outputFile_ + ".pid", 10000);
    pid_ = pid.empty() ? -1 : std::atoi(pid.c_str());
    return pid_ > 0;
}

// Reopens the file each time, so every call returns its first line again, not the next one.
std::string ChildProcess::readLine(int timeoutMs) {
    return pid_ > 0 || !outputFile_.empty() ? FirstLine(outputFile_, timeoutMs) : std::string();
}

// On timeout the child is stopped and -1 returned. Otherwise pid_ becomes -1, so a later stop()
// kills nothing.
int ChildProcess::waitForExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const std::string status = FirstLine(outputFile_ + ".exit", timeoutMs);
    if (status.empty()) {
        stop();
        return -1;
    }
    pid_ = -1;
    return ExitStatus(status);
}

int ChildProcess::join() {
    if (pid_ <= 0) return -1;
    std::string status;
    while (status.empty()) status = FirstLine(outputFile_ + ".exit", 60000);
    pid_ = -1;
    return ExitStatus(status);
}

void ChildProcess::stop() {
    if (pid_ > 0) {
        // The kill runs in a second shell. Waiting for .exit then lets the first script finish
        // writing before the files are deleted.
        StartShell("kill " + std::to_string(pid_) + " 2> /dev/null");
        FirstLine(outputFile_ + ".exit", 10000);
        pid_ = -1;
    }
    if (!outputFile_.empty()) {
        // Deletes the output, id and status files. Clearing outputFile_ makes later readLine calls
        // return an empty string.
        for (const char* suffix : {"", ".pid", ".exit"}) {
            DeleteFileA(LocalFileName(outputFile_ + suffix).c_str());
        }
        outputFile_.clear();
    }
}

}  // namespace tarvik::testing
