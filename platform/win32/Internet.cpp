// The Internet client on WinINet. Only this file includes <wininet.h>.
//
// Each hop is one synchronous WinINet request. A watch thread ends it from the
// side by closing its handles (which ends a blocked WinINet call): on abort,
// at the hop's time limit, when connecting takes longer than the connect
// limit, and when the body arrives slower than the minimum speed. WinINet's
// own redirects are off; FollowHops judges and follows each one.

#include "platform/Internet.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/InternetAnswer.h"
#include "platform/NameLookup.h"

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

// Why the watch ended a hop.
enum class WatchStop { None, Aborted, TimedOut };

// Ends a hop from another thread. The hop's handles are closed either here
// (the watch fired) or by closeHandles(), never twice.
class HopWatch {
  public:
    HopWatch(const std::atomic<bool>* abort, uint32_t timeLeftMs, const InternetLimits& limits)
        : abort_(abort),
          limits_(limits),
          start_(Clock::now()),
          deadline_(start_ + std::chrono::milliseconds(timeLeftMs)),
          thread_([this] { run(); }) {}
    ~HopWatch() {
        finish();
        closeHandles();
    }
    HopWatch(const HopWatch&) = delete;
    HopWatch& operator=(const HopWatch&) = delete;

    // Hands a handle to the watch (closed last handed first); false when the
    // watch has already ended the hop (the handle is closed then).
    bool hold(HINTERNET handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_ != WatchStop::None) {
            InternetCloseHandle(handle);
            return false;
        }
        handles_[count_++] = handle;
        return true;
    }
    void connected() { connected_ = true; }
    void received(size_t bytes) { bytes_ += bytes; }
    WatchStop stopped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }
    // Ends the watch thread; the handles stay open until closeHandles().
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void closeHandles() {
        std::lock_guard<std::mutex> lock(mutex_);
        closeLocked();
    }

    static void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
        if (status == INTERNET_STATUS_CONNECTED_TO_SERVER && context != 0) {
            reinterpret_cast<HopWatch*>(context)->connected();
        }
    }

  private:
    void closeLocked() {
        while (count_ > 0) InternetCloseHandle(handles_[--count_]);
    }

    WatchStop check(Clock::time_point now) {
        if (abort_ != nullptr && abort_->load()) return WatchStop::Aborted;
        if (now >= deadline_) return WatchStop::TimedOut;
        if (!connected_) {
            if (now >= start_ + std::chrono::milliseconds(limits_.connectTimeoutMs)) {
                return WatchStop::TimedOut;
            }
            speedFrom_ = now;
            return WatchStop::None;
        }
        // Too slow: fewer bytes than the minimum speed asks for over a whole window.
        const auto window = std::chrono::seconds(limits_.lowSpeedSeconds);
        if (now - speedFrom_ >= window) {
            const size_t bytes = bytes_.load();
            const uint64_t wanted = uint64_t{limits_.lowSpeedBytesPerSecond} *
                                    static_cast<uint64_t>(limits_.lowSpeedSeconds);
            if (bytes - speedBytes_ < wanted) return WatchStop::TimedOut;
            speedFrom_ = now;
            speedBytes_ = bytes;
        }
        return WatchStop::None;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            const WatchStop stop = check(Clock::now());
            if (stop != WatchStop::None) {
                stop_ = stop;
                closeLocked();  // ends the WinINet call that blocks the hop
                return;
            }
            wake_.wait_for(lock, kWatchStep, [this] { return done_; });
        }
    }

    const std::atomic<bool>* abort_;
    const InternetLimits limits_;
    const Clock::time_point start_;
    const Clock::time_point deadline_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    WatchStop stop_ = WatchStop::None;
    HINTERNET handles_[2] = {};
    int count_ = 0;
    std::atomic<bool> connected_{false};
    std::atomic<size_t> bytes_{0};
    Clock::time_point speedFrom_{};
    size_t speedBytes_ = 0;
    std::thread thread_;  // last: starts when the rest is set up
};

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

// The code of a failed call: the watch's reason when it ended the hop.
int FailureCode(const HopWatch& watch, DWORD error) {
    switch (watch.stopped()) {
        case WatchStop::Aborted:
            return internet_error::kAborted;
        case WatchStop::TimedOut:
            return internet_error::kTimedOut;
        case WatchStop::None:
            break;
    }
    return ErrorCode(error);
}

void SetTimeouts(HINTERNET handle, const InternetLimits& limits, uint32_t timeLeftMs) {
    DWORD connect = std::min(limits.connectTimeoutMs, timeLeftMs);
    DWORD transfer = timeLeftMs;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
}

// Reads the body into answer until it ends; the hop's code. expectedBytes:
// the length the answer announced (-1: none), a body that ends short of it broke off.
int ReadBody(HINTERNET file, HopAnswer& answer, HopWatch& watch, InternetResult& result,
             int64_t expectedBytes) {
    uint8_t chunk[kReadChunkBytes];
    uint64_t total = 0;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(file, chunk, sizeof chunk, &got)) {
            return FailureCode(watch, GetLastError());
        }
        if (got == 0) {
            // A watch that fired as the call returned may have cut the data short.
            if (watch.stopped() != WatchStop::None) return FailureCode(watch, 0);
            return expectedBytes >= 0 && total < static_cast<uint64_t>(expectedBytes)
                       ? internet_error::kPartialFile
                       : internet_error::kOk;
        }
        total += got;
        watch.received(got);
        result.bodyBytesReceived += got;
        if (!answer.takeBody(chunk, got)) return internet_error::kWriteError;
    }
}

// Hands the answer's header lines to answer; false when they cannot be read.
bool ReadHeaders(HINTERNET request, HopAnswer& answer) {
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
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        answer.takeHeaderLine(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 2);
    }
    return true;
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

bool AddHeaders(HINTERNET request, const InternetRequest& r, const std::string& url,
                size_t resumeFrom) {
    std::vector<std::string> lines = RequestHeaderLines(r, url, resumeFrom);
    if (!r.agent.empty() && r.agent.size() <= kMaxAgentChars && IsPrintableAscii(r.agent)) {
        lines.push_back("User-Agent: " + std::string(r.agent));
    }
    for (const std::string& line : lines) {
        if (!HttpAddRequestHeadersA(request, line.c_str(), static_cast<DWORD>(line.size()),
                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
            return false;
        }
    }
    return true;
}

HopEnd HttpHop(HINTERNET root, const InternetRequest& r, const std::string& url,
               const UrlParts& parts, HopAnswer& answer, HopWatch& watch, InternetResult& result) {
    HopEnd hop;
    const auto context = reinterpret_cast<DWORD_PTR>(&watch);
    const bool secure = parts.scheme == INTERNET_SCHEME_HTTPS;
    HINTERNET connection = InternetConnectA(root, parts.host.c_str(), parts.port, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, context);
    if (connection == nullptr) {
        hop.clientError = FailureCode(watch, GetLastError());
        return hop;
    }
    if (!watch.hold(connection)) {
        hop.clientError = FailureCode(watch, 0);
        return hop;
    }
    // Certificate checks stay on: no INTERNET_FLAG_IGNORE_CERT_* flag.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH |
                        INTERNET_FLAG_KEEP_CONNECTION | (secure ? INTERNET_FLAG_SECURE : 0);
    const char* accept[] = {"*/*", nullptr};
    HINTERNET request = HttpOpenRequestA(connection, "GET", parts.path.c_str(), nullptr, nullptr,
                                         accept, flags, context);
    if (request == nullptr) {
        hop.clientError = FailureCode(watch, GetLastError());
        return hop;
    }
    if (!watch.hold(request)) {
        hop.clientError = FailureCode(watch, 0);
        return hop;
    }
    const size_t resumeFrom = MayResume(r) ? r.resumeFrom : 0;
    if (!AddHeaders(request, r, url, resumeFrom)) {
        hop.clientError = internet_error::kFailedInit;
        return hop;
    }
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        hop.clientError = FailureCode(watch, GetLastError());
        return hop;
    }
    watch.connected();
    hop.responseCode = StatusCode(request);
    if (hop.responseCode == 0 || !ReadHeaders(request, answer)) {
        hop.clientError = FailureCode(watch, ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return hop;
    }
    hop.clientError = ReadBody(request, answer, watch, result, ContentLength(request));
    if (!IsRedirectStatus(hop.responseCode) || answer.location().empty()) return hop;
    // A redirect's body cut short still had whole headers.
    if (hop.clientError == internet_error::kOk ||
        (hop.clientError == internet_error::kWriteError && answer.skippedCut())) {
        hop.redirectTo = ResolveLocation(url, answer.location());
        if (hop.redirectTo.empty()) hop.clientError = internet_error::kUrlMalformed;
    }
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

HopEnd FtpHop(HINTERNET root, const UrlParts& parts, HopAnswer& answer, HopWatch& watch,
              InternetResult& result) {
    HopEnd hop;
    const auto context = reinterpret_cast<DWORD_PTR>(&watch);
    HINTERNET connection = InternetConnectA(
        root, parts.host.c_str(), parts.port, parts.user.empty() ? nullptr : parts.user.c_str(),
        parts.password.empty() ? nullptr : parts.password.c_str(), INTERNET_SERVICE_FTP,
        INTERNET_FLAG_PASSIVE, context);
    if (connection == nullptr) {
        hop.clientError = FailureCode(watch, GetLastError());
        hop.responseCode = LastFtpReply();
        return hop;
    }
    if (!watch.hold(connection)) {
        hop.clientError = FailureCode(watch, 0);
        return hop;
    }
    watch.connected();
    // The path is relative to the login directory, as the URL names it.
    const std::string path = parts.path.size() > 1 ? parts.path.substr(1) : parts.path;
    HINTERNET file = FtpOpenFileA(connection, path.c_str(), GENERIC_READ,
                                  FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, context);
    if (file == nullptr) {
        const DWORD error = GetLastError();
        hop.responseCode = LastFtpReply();
        hop.clientError = error == ERROR_INTERNET_EXTENDED_ERROR && hop.responseCode == 550
                              ? internet_error::kRemoteFileNotFound
                              : FailureCode(watch, error);
        return hop;
    }
    if (!watch.hold(file)) {
        hop.clientError = FailureCode(watch, 0);
        return hop;
    }
    hop.clientError = ReadBody(file, answer, watch, result, -1);
    return hop;
}

HopEnd RunHop(HINTERNET root, const InternetRequest& r, const std::string& url, HopAnswer& answer,
              uint32_t timeLeftMs, InternetResult& result) {
    HopEnd hop;
    UrlParts parts;
    if (!CrackUrl(url, parts)) {
        hop.clientError = internet_error::kUrlMalformed;
        return hop;
    }
    const InternetLimits limits = CurrentInternetLimits();
    // The lookup can be given up on; WinINet then finds the name in the
    // system's cache, and the watch ends it should it hang all the same.
    const NameLookupResult found =
        LookUpHost(parts.host, r.abort, std::min(limits.connectTimeoutMs, timeLeftMs));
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
    SetTimeouts(root, limits, timeLeftMs);  // handles opened from root take them
    HopWatch watch(r.abort, timeLeftMs, limits);
    switch (parts.scheme) {
        case INTERNET_SCHEME_HTTP:
        case INTERNET_SCHEME_HTTPS:
            hop = HttpHop(root, r, url, parts, answer, watch, result);
            break;
        case INTERNET_SCHEME_FTP:
            hop = FtpHop(root, parts, answer, watch, result);
            break;
        default:
            hop.clientError = internet_error::kUnsupportedProtocol;
            break;
    }
    watch.finish();
    if (watch.stopped() == WatchStop::Aborted) hop.clientError = internet_error::kAborted;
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
        InternetSetStatusCallbackA(handle_->root, &HopWatch::StatusCallback);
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
