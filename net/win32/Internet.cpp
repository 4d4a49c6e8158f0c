// The Internet client on WinINet. Only this file includes <wininet.h>.
//
// Each hop is one synchronous WinINet request on a worker thread of its own.
// The caller watches it and leaves it behind at once on abort, at the hop's
// time limit, when connecting takes longer than the connect limit and when
// the body arrives slower than the minimum speed: it closes the hop's
// handles, which ends the blocked call (on Wine, the call ends at WinINet's
// own timeouts, which are set to the hop's time). A worker left behind never
// touches the caller's buffer again. WinINet's own redirects are off;
// FollowHops judges and follows each one.

#include "net/Internet.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "net/InternetAnswer.h"
#include "net/NameLookup.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWatchStep = std::chrono::milliseconds(50);
// Bytes read from the connection at a time; HopAnswer copies what fits.
constexpr DWORD kReadChunkBytes = 16384;
// Most header bytes of one answer that are read.
constexpr DWORD kMaxHeaderBytes = 65536;
// Longest agent text sent.
constexpr size_t kMaxAgentChars = 512;
// Handles of one hop: connection, request or file.
constexpr int kMaxHopHandles = 2;

// The parts of a URL a hop needs.
struct UrlParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::string host;
    INTERNET_PORT port = 0;
    std::string path;  // path and query
    std::string user;
    std::string password;
};

bool CrackUrl(const std::string& url, UrlParts& parts) {
    URL_COMPONENTSA c{};
    c.dwStructSize = sizeof c;
    // Lengths of 1 with null pointers: the parts are pointed to inside url.
    c.dwHostNameLength = 1;
    c.dwUrlPathLength = 1;
    c.dwExtraInfoLength = 1;
    c.dwUserNameLength = 1;
    c.dwPasswordLength = 1;
    if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &c)) return false;
    if (c.lpszHostName == nullptr || c.dwHostNameLength == 0) return false;
    parts.scheme = c.nScheme;
    parts.host.assign(c.lpszHostName, c.dwHostNameLength);
    parts.port = c.nPort;
    if (c.lpszUrlPath != nullptr) parts.path.assign(c.lpszUrlPath, c.dwUrlPathLength);
    if (c.lpszExtraInfo != nullptr) parts.path.append(c.lpszExtraInfo, c.dwExtraInfoLength);
    if (parts.path.empty()) parts.path = "/";
    if (c.lpszUserName != nullptr) parts.user.assign(c.lpszUserName, c.dwUserNameLength);
    if (c.lpszPassword != nullptr) parts.password.assign(c.lpszPassword, c.dwPasswordLength);
    return true;
}

// What a hop's worker and its caller share; the worker may outlive the caller.
struct HopWork {
    // Set before the worker starts.
    HINTERNET root = nullptr;
    UrlParts parts;
    std::vector<std::string> headerLines;  // HTTP only

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex. While the caller waits, answer is its hop's answer;
    // once it left (abandoned), nothing reaches the answer any more.
    HopAnswer* answer = nullptr;
    bool abandoned = false;
    bool finished = false;
    HopEnd end;
    HINTERNET handles[kMaxHopHandles] = {};
    int handleCount = 0;
    uint64_t bodyBytes = 0;
    long responseCode = 0;

    std::atomic<bool> connected{false};
    std::atomic<uint64_t> arrived{0};  // body bytes, for the speed check
    uint8_t chunk[kReadChunkBytes];    // the worker's

    // Keeps a new handle for closing; false (and closed) when the caller left.
    bool hold(HINTERNET handle) {
        std::lock_guard<std::mutex> lock(mutex);
        if (abandoned || handleCount == kMaxHopHandles) {
            InternetCloseHandle(handle);
            return false;
        }
        handles[handleCount++] = handle;
        return true;
    }
    // Runs f on the answer; false when the caller left.
    template <typename F>
    bool withAnswer(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        if (abandoned) return false;
        return f(*answer);
    }
    // Closes the handles, the last opened first (mutex held).
    void closeHandlesLocked() {
        while (handleCount > 0) InternetCloseHandle(handles[--handleCount]);
    }

    static void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
        if (status == INTERNET_STATUS_CONNECTED_TO_SERVER && context != 0) {
            reinterpret_cast<HopWork*>(context)->connected = true;
        }
    }
};

// The absolute URL of a Location value read against the URL that answered.
std::string ResolveLocation(const std::string& base, const std::string& location) {
    char combined[kMaxLocationChars + 1024];
    DWORD size = sizeof combined;
    if (!InternetCombineUrlA(base.c_str(), location.c_str(), combined, &size, ICU_NO_ENCODE)) {
        return {};
    }
    return std::string(combined, std::min<size_t>(size, sizeof combined - 1));
}

// The result code of a failed WinINet call (error: GetLastError()).
int ErrorCode(DWORD error) {
    namespace e = internet_error;
    switch (error) {
        case ERROR_INTERNET_TIMEOUT:
            return e::kTimedOut;
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return e::kCannotResolveHost;
        case ERROR_INTERNET_CANNOT_CONNECT:
            return e::kCannotConnect;
        case ERROR_INTERNET_INVALID_URL:
        case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
            return e::kUrlMalformed;
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        case ERROR_INTERNET_SEC_CERT_NO_REV:
        case ERROR_INTERNET_SEC_INVALID_CERT:
        case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
            return e::kPeerCertificate;
        case ERROR_INTERNET_CONNECTION_ABORTED:
        case ERROR_INTERNET_CONNECTION_RESET:
            return e::kReceiveError;
        case ERROR_HTTP_INVALID_SERVER_RESPONSE:
            return e::kGotNothing;
        case ERROR_NOT_ENOUGH_MEMORY:
            return e::kOutOfMemory;
        default:
            return e::kCannotConnect;
    }
}

void SetTimeouts(HINTERNET handle, const InternetLimits& limits, uint32_t timeLeftMs) {
    DWORD connect = std::min(limits.connectTimeoutMs, timeLeftMs);
    DWORD transfer = timeLeftMs;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
}

// Reads the body into the answer until it ends; the hop's code. expectedBytes:
// the length the answer announced (-1: none); a body that ends short of it broke off.
int ReadBody(HINTERNET file, HopWork& work, int64_t expectedBytes) {
    uint64_t total = 0;
    for (;;) {
        // A read returns only when its buffer is full: ask for what has arrived.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(file, &available, 0, 0)) {
            return ErrorCode(GetLastError());
        }
        DWORD got = 0;
        if (available > 0 &&
            !InternetReadFile(file, work.chunk, std::min<DWORD>(available, sizeof work.chunk),
                              &got)) {
            return ErrorCode(GetLastError());
        }
        if (got == 0) {
            return expectedBytes >= 0 && total < static_cast<uint64_t>(expectedBytes)
                       ? internet_error::kPartialFile
                       : internet_error::kOk;
        }
        total += got;
        work.arrived += got;
        bool more = true;
        if (!work.withAnswer([&](HopAnswer& answer) {
                work.bodyBytes += got;
                more = answer.takeBody(work.chunk, got);
                return true;
            })) {
            return internet_error::kAborted;
        }
        if (!more) return internet_error::kWriteError;
    }
}

// Hands the answer's header lines to the answer; false when they cannot be read.
bool ReadHeaders(HINTERNET request, HopWork& work) {
    DWORD size = 0;
    HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxHeaderBytes) {
        return false;
    }
    std::string text(size, '\0');
    if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, text.data(), &size, nullptr)) {
        return false;
    }
    text.resize(std::min<size_t>(size, text.size()));
    return work.withAnswer([&](HopAnswer& answer) {
        std::string_view lines(text);
        while (!lines.empty()) {
            const size_t end = lines.find("\r\n");
            answer.takeHeaderLine(lines.substr(0, end));
            if (end == std::string_view::npos) break;
            lines.remove_prefix(end + 2);
        }
        return true;
    });
}

long StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
        return 0;
    }
    return static_cast<long>(status);
}

// The answer's Content-Length; -1 when it names none.
int64_t ContentLength(HINTERNET request) {
    char text[32];
    DWORD size = sizeof text;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr) || size == 0 ||
        size > 18) {
        return -1;
    }
    int64_t length = 0;
    for (DWORD i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        length = length * 10 + (text[i] - '0');
    }
    return length;
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The request's header lines: validators, range and agent.
std::vector<std::string> HeaderLines(const InternetRequest& r, const std::string& url) {
    const size_t resumeFrom = MayResume(r) ? r.resumeFrom : 0;
    std::vector<std::string> lines = RequestHeaderLines(r, url, resumeFrom);
    if (!r.agent.empty() && r.agent.size() <= kMaxAgentChars && IsPrintableAscii(r.agent)) {
        lines.push_back("User-Agent: " + std::string(r.agent));
    }
    return lines;
}

HopEnd HttpHop(HopWork& work) {
    HopEnd hop;
    const UrlParts& parts = work.parts;
    const auto context = reinterpret_cast<DWORD_PTR>(&work);
    const bool secure = parts.scheme == INTERNET_SCHEME_HTTPS;
    HINTERNET connection = InternetConnectA(work.root, parts.host.c_str(), parts.port, nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, context);
    if (connection == nullptr) {
        hop.clientError = ErrorCode(GetLastError());
        return hop;
    }
    if (!work.hold(connection)) return hop;
    // Certificate checks stay on: no INTERNET_FLAG_IGNORE_CERT_* flag.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH |
                        INTERNET_FLAG_KEEP_CONNECTION | (secure ? INTERNET_FLAG_SECURE : 0);
    const char* accept[] = {"*/*", nullptr};
    HINTERNET request = HttpOpenRequestA(connection, "GET", parts.path.c_str(), nullptr, nullptr,
                                         accept, flags, context);
    if (request == nullptr) {
        hop.clientError = ErrorCode(GetLastError());
        return hop;
    }
    if (!work.hold(request)) return hop;
    for (const std::string& line : work.headerLines) {
        if (!HttpAddRequestHeadersA(request, line.c_str(), static_cast<DWORD>(line.size()),
                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
            hop.clientError = internet_error::kFailedInit;
            return hop;
        }
    }
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        hop.clientError = ErrorCode(GetLastError());
        return hop;
    }
    work.connected = true;
    hop.responseCode = StatusCode(request);
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        work.responseCode = hop.responseCode;
    }
    if (hop.responseCode == 0 || !ReadHeaders(request, work)) {
        hop.clientError = internet_error::kGotNothing;
        return hop;
    }
    hop.clientError = ReadBody(request, work, ContentLength(request));
    return hop;
}

// The FTP server's last reply code (the text starts with it); 0 when none.
long LastFtpReply() {
    char text[512];
    DWORD size = sizeof text;
    DWORD error = 0;
    if (!InternetGetLastResponseInfoA(&error, text, &size) || size < 3) return 0;
    long code = 0;
    for (int i = 0; i < 3; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        code = code * 10 + (text[i] - '0');
    }
    return code;
}

HopEnd FtpHop(HopWork& work) {
    HopEnd hop;
    const UrlParts& parts = work.parts;
    const auto context = reinterpret_cast<DWORD_PTR>(&work);
    HINTERNET connection =
        InternetConnectA(work.root, parts.host.c_str(), parts.port,
                         parts.user.empty() ? nullptr : parts.user.c_str(),
                         parts.password.empty() ? nullptr : parts.password.c_str(),
                         INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, context);
    if (connection == nullptr) {
        hop.clientError = ErrorCode(GetLastError());
        hop.responseCode = LastFtpReply();
        return hop;
    }
    if (!work.hold(connection)) return hop;
    work.connected = true;
    // The path is relative to the login directory, as the URL names it.
    const std::string path = parts.path.size() > 1 ? parts.path.substr(1) : parts.path;
    HINTERNET file = FtpOpenFileA(connection, path.c_str(), GENERIC_READ,
                                  FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, context);
    if (file == nullptr) {
        const DWORD error = GetLastError();
        hop.responseCode = LastFtpReply();
        hop.clientError = error == ERROR_INTERNET_EXTENDED_ERROR && hop.responseCode == 550
                              ? internet_error::kRemoteFileNotFound
                              : ErrorCode(error);
        return hop;
    }
    if (!work.hold(file)) return hop;
    hop.clientError = ReadBody(file, work, -1);
    return hop;
}

// Why the caller stops waiting for a hop's worker.
enum class WatchStop { None, Aborted, TimedOut };

// The caller's watch over one hop: abort, time limit, connect limit, minimum speed.
class HopWatch {
  public:
    HopWatch(const std::atomic<bool>* abort, uint32_t timeLeftMs, const InternetLimits& limits)
        : abort_(abort),
          limits_(limits),
          start_(Clock::now()),
          deadline_(start_ + std::chrono::milliseconds(timeLeftMs)),
          speedFrom_(start_) {}

    WatchStop check(const HopWork& work, Clock::time_point now) {
        if (abort_ != nullptr && abort_->load()) return WatchStop::Aborted;
        if (now >= deadline_) return WatchStop::TimedOut;
        if (!work.connected) {
            if (now >= start_ + std::chrono::milliseconds(limits_.connectTimeoutMs)) {
                return WatchStop::TimedOut;
            }
            speedFrom_ = now;
            return WatchStop::None;
        }
        // Too slow: fewer bytes than the minimum speed asks for over a whole window.
        if (now - speedFrom_ >= std::chrono::seconds(limits_.lowSpeedSeconds)) {
            const uint64_t bytes = work.arrived.load();
            const uint64_t wanted =
                uint64_t{limits_.lowSpeedBytesPerSecond} * uint64_t{limits_.lowSpeedSeconds};
            if (bytes - speedBytes_ < wanted) return WatchStop::TimedOut;
            speedFrom_ = now;
            speedBytes_ = bytes;
        }
        return WatchStop::None;
    }

  private:
    const std::atomic<bool>* abort_;
    const InternetLimits limits_;
    const Clock::time_point start_;
    const Clock::time_point deadline_;
    Clock::time_point speedFrom_;  // the speed window's start
    uint64_t speedBytes_ = 0;
};

HopEnd WorkHop(HopWork& work) {
    switch (work.parts.scheme) {
        case INTERNET_SCHEME_HTTP:
        case INTERNET_SCHEME_HTTPS:
            return HttpHop(work);
        case INTERNET_SCHEME_FTP:
            return FtpHop(work);
        default: {
            HopEnd hop;
            hop.clientError = internet_error::kUnsupportedProtocol;
            return hop;
        }
    }
}

// Runs the hop on its worker and waits for it as the watch allows.
HopEnd WaitForHop(const std::shared_ptr<HopWork>& work, HopWatch& watch, InternetResult& result) {
    HopEnd hop;
    try {
        std::thread([work] {
            HopEnd end = WorkHop(*work);
            std::lock_guard<std::mutex> lock(work->mutex);
            work->end = std::move(end);
            work->finished = true;
            work->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return hop;
    }
    std::unique_lock<std::mutex> lock(work->mutex);
    while (!work->finished) {
        const WatchStop stop = watch.check(*work, Clock::now());
        if (stop != WatchStop::None) {
            work->abandoned = true;
            hop.clientError =
                stop == WatchStop::Aborted ? internet_error::kAborted : internet_error::kTimedOut;
            break;
        }
        work->changed.wait_for(lock, kWatchStep, [&] { return work->finished; });
    }
    if (work->finished) {
        hop = work->end;
    } else {
        hop.responseCode = work->responseCode;
    }
    work->closeHandlesLocked();
    result.bodyBytesReceived += work->bodyBytes;
    return hop;
}

HopEnd RunHop(HINTERNET root, const InternetRequest& r, const std::string& url, HopAnswer& answer,
              uint32_t timeLeftMs, InternetResult& result) {
    HopEnd hop;
    auto work = std::make_shared<HopWork>();
    work->root = root;
    work->answer = &answer;
    if (!CrackUrl(url, work->parts)) {
        hop.clientError = internet_error::kUrlMalformed;
        return hop;
    }
    const InternetLimits limits = CurrentInternetLimits();
    // The lookup can be given up on; WinINet then finds the name in the
    // system's cache, and the watch leaves it behind should it hang all the same.
    // An IPv6 literal ("[::1]") is an address already.
    const std::string& host = work->parts.host;
    const std::string bare = host.size() >= 2 && host.front() == '[' && host.back() == ']'
                                 ? host.substr(1, host.size() - 2)
                                 : host;
    const NameLookupResult found =
        LookUpHost(bare, r.abort, std::min(limits.connectTimeoutMs, timeLeftMs));
    switch (found.status) {
        case NameLookupStatus::Found:
            break;
        case NameLookupStatus::Aborted:
            hop.clientError = internet_error::kAborted;
            return hop;
        case NameLookupStatus::TimedOut:
            hop.clientError = internet_error::kTimedOut;
            return hop;
        case NameLookupStatus::Failed:
            hop.clientError = internet_error::kCannotResolveHost;
            return hop;
    }
    if (IsHttpUrl(url)) work->headerLines = HeaderLines(r, url);
    SetTimeouts(root, limits, timeLeftMs);  // handles opened from root take them
    HopWatch watch(r.abort, timeLeftMs, limits);
    hop = WaitForHop(work, watch, result);
    if (!IsRedirectStatus(hop.responseCode) || answer.location().empty()) return hop;
    // A redirect's body cut short still had whole headers.
    if (hop.clientError == internet_error::kOk ||
        (hop.clientError == internet_error::kWriteError && answer.skippedCut())) {
        hop.redirectTo = ResolveLocation(url, answer.location());
        if (hop.redirectTo.empty()) hop.clientError = internet_error::kUrlMalformed;
    }
    return hop;
}

}  // namespace

struct InternetSession::Handle {
    HINTERNET root = nullptr;
};

InternetSession::InternetSession() : handle_(std::make_unique<Handle>()) {
    // A direct connection: no proxy, whatever the system's settings say.
    handle_->root = InternetOpenA("", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (handle_->root != nullptr) {
        InternetSetStatusCallbackA(handle_->root, &HopWork::StatusCallback);
    }
}

InternetSession::~InternetSession() {
    if (handle_->root != nullptr) InternetCloseHandle(handle_->root);
}

InternetResult InternetReadUrl(const InternetRequest& request) {
    InternetSession session;
    return InternetReadUrl(session, request);
}

InternetResult InternetReadUrl(InternetSession& session, const InternetRequest& request) {
    HINTERNET root = session.handle()->root;
    if (root == nullptr) return InternetResult{};
    return FollowHops(request, [&](const std::string& url, HopAnswer& answer, uint32_t timeLeftMs,
                                   InternetResult& result) {
        return RunHop(root, request, url, answer, timeLeftMs, result);
    });
}

}  // namespace platform
