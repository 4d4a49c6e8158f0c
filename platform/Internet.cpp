// The Internet client on libcurl. Only this file includes libcurl.

#include "platform/Internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/UrlScheme.h"

namespace platform {
namespace {

// The mutex guards the limits. InternetReadUrl copies them once per download, so a change made
// meanwhile does not affect a download already under way.
std::mutex limitsMutex;
InternetLimits limits;

// curl_global_init must run once before any handle is made; call_once keeps concurrent first
// downloads from calling it twice.
void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lowers ASCII letters only, whatever the locale, because header names and URL schemes are ASCII.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares only the prefix. Callers that need an exact name also compare lengths, as
// ReadHeaderLine does for "etag" (4) and "last-modified" (13).
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

bool IsHttpUrl(std::string_view url) {
    const UrlScheme scheme = SchemeOf(url);
    return scheme == UrlScheme::Http || scheme == UrlScheme::Https;
}

bool HasSupportedScheme(std::string_view url) { return SchemeOf(url) != UrlScheme::Other; }

// A header value we send or keep: printable ASCII only, bounded.
bool IsSafeHeaderValue(std::string_view value) {
    // An empty value is refused, so an unset validator in the request adds no header and does not
    // make the request conditional.
    if (value.empty() || value.size() > kMaxValidatorChars) return false;
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Header lines arrive with their CRLF, so CR and LF are stripped from the end as well as blanks.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Per-hop state shared by the three callbacks through their userdata pointer; InternetReadUrl
// rebuilds it before each hop.
struct Transfer {
    uint8_t* destination = nullptr;
    size_t maxBytes = 0;
    size_t written = 0;
    bool truncated = false;
    long httpStatus = 0;  // of the response whose headers came last
    std::string etag;
    std::string lastModified;
    const std::atomic<bool>* abort = nullptr;
};

// 304 is excluded because it answers a conditional request and is not a move.
bool IsRedirectStatus(long status) { return status >= 300 && status <= 399 && status != 304; }

// "HTTP/1.1 302 Found": 302; 0 when the line holds no status.
long StatusOfLine(std::string_view line) {
    // For "HTTP/1.1 302 Found" the space is at 8 and bytes 9 to 11 give 302. For "HTTP/2" alone
    // the size check fails and the result is 0.
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    long status = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

// Copies at most maxBytes into destination. Returning fewer bytes than offered makes libcurl end
// the hop with CURLE_WRITE_ERROR, which InternetReadUrl treats as truncation because truncated is
// set. Example: maxBytes 10, written 8, a 5-byte chunk: taken is 2, written becomes 10, return 0.
size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    if (IsRedirectStatus(t->httpStatus)) return bytes;  // a redirect's body is not the file
    const size_t room = t->maxBytes - t->written;
    const size_t taken = std::min(bytes, room);
    if (taken > 0) {
        std::memcpy(t->destination + t->written, data, taken);
        t->written += taken;
    }
    if (taken < bytes) {
        // The byte limit is reached: stop the transfer here.
        t->truncated = true;
        return 0;
    }
    return bytes;
}

// Keeps the validators of the last response (a redirect starts a new one).
size_t ReadHeaderLine(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // A status line starts a new response (a redirect's target, an interim response), so the
    // earlier response's validators are dropped.
    if (StartsWithIgnoringCase(line, "HTTP/")) {
        t->httpStatus = StatusOfLine(line);
        t->etag.clear();
        t->lastModified.clear();
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    // A value with control or non-ASCII bytes, or one too long, is never kept.
    if (!IsSafeHeaderValue(value)) return bytes;
    if (name.size() == 4 && StartsWithIgnoringCase(name, "etag")) {
        t->etag.assign(value);
    } else if (name.size() == 13 && StartsWithIgnoringCase(name, "last-modified")) {
        t->lastModified.assign(value);
    }
    return bytes;
}

// Stops the transfer once the caller's abort flag is set.
int CheckAbort(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(userdata);
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
    return t->abort != nullptr && t->abort->load() ? 1 : 0;
}

// Owns the handle and header list of one request.
class EasyRequest {
  public:
    // curl_easy_init may return null; PerformHop checks handle() before use.
    EasyRequest() : handle_(curl_easy_init()) {}
    ~EasyRequest() {
        if (headers_ != nullptr) curl_slist_free_all(headers_);
        if (handle_ != nullptr) curl_easy_cleanup(handle_);
    }
    EasyRequest(const EasyRequest&) = delete;
    EasyRequest& operator=(const EasyRequest&) = delete;

    CURL* handle() const { return handle_; }
    // If curl_slist_append fails it returns null and leaves the old list intact, so headers_ is
    // kept and still freed by the destructor.
    bool addHeader(const std::string& line) {
        curl_slist* next = curl_slist_append(headers_, line.c_str());
        if (next == nullptr) return false;
        headers_ = next;
        return true;
    }
    curl_slist* headers() const { return headers_; }

  private:
    CURL* handle_;
    curl_slist* headers_ = nullptr;
};

// Sets up one request (one hop of a download) to url with timeoutMs left.
bool Configure(EasyRequest& req, const InternetRequest& request, const std::string& url,
               const std::string& agent, Transfer& transfer, const InternetLimits& lim,
               uint32_t timeoutMs) {
    CURL* h = req.handle();
    bool ok = true;
    // Once a setopt fails, ok stays false; the remaining calls still run but Configure reports
    // failure.
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()));
    set(curl_easy_setopt(h, CURLOPT_NOPROXY, "*"));
    set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp"));
    // Redirects are followed here, one hop at a time, so that each is judged.
    set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L));
    set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min(lim.connectTimeoutMs, timeoutMs))));
    set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs)));
    set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT,
                         static_cast<long>(lim.lowSpeedBytesPerSecond)));
    set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lim.lowSpeedSeconds)));
    set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckAbort));
    set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer));
    set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody));
    set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer));
    set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeaderLine));
    set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer));
    // Conditional headers are sent only on HTTP(S) hops, so an FTP hop after a redirect goes
    // unconditional.
    if (IsHttpUrl(url)) {
        if (IsSafeHeaderValue(request.ifNoneMatch)) {
            ok = ok && req.addHeader("If-None-Match: " + std::string(request.ifNoneMatch));
        }
        if (IsSafeHeaderValue(request.ifModifiedSince)) {
            ok = ok && req.addHeader("If-Modified-Since: " + std::string(request.ifModifiedSince));
        }
        // The header list is attached only when at least one validator was added.
        if (req.headers() != nullptr) set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, req.headers()));
    }
    // False also when appending a header failed.
    return ok;
}

// What one hop ended with.
struct Hop {
    // Starts as a failure, so an early return from PerformHop reads as a failed hop.
    CURLcode rc = CURLE_FAILED_INIT;
    long responseCode = 0;
    std::string redirectTo;  // the absolute target of a redirect, else empty
};

// Each hop gets a fresh handle configured anew. Downloaded bytes are added to result across all
// hops, including redirect bodies.
Hop PerformHop(const InternetRequest& request, const std::string& url, const std::string& agent,
               Transfer& transfer, const InternetLimits& lim, uint32_t timeoutMs,
               InternetResult& result) {
    Hop hop;
    EasyRequest req;
    if (req.handle() == nullptr) return hop;
    if (!Configure(req, request, url, agent, transfer, lim, timeoutMs)) return hop;
    hop.rc = curl_easy_perform(req.handle());
    // Read even after a failure: with FAILONERROR a status of 400 or above ends the hop with an
    // error, yet the code is still available.
    curl_easy_getinfo(req.handle(), CURLINFO_RESPONSE_CODE, &hop.responseCode);
    curl_off_t received = 0;
    if (curl_easy_getinfo(req.handle(), CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK &&
        received > 0) {
        result.bodyBytesReceived += static_cast<uint64_t>(received);
    }
    char* target = nullptr;
    // The target is taken only from a successful redirect response. With FOLLOWLOCATION off,
    // libcurl still reports where it would have gone, as an absolute URL.
    if (hop.rc == CURLE_OK && IsRedirectStatus(hop.responseCode) &&
        curl_easy_getinfo(req.handle(), CURLINFO_REDIRECT_URL, &target) == CURLE_OK &&
        target != nullptr) {
        hop.redirectTo = target;
    }
    return hop;
}

}  // namespace

// Copied under the lock, so a reader never sees a half-written set.
void SetInternetLimits(const InternetLimits& newLimits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    limits = newLimits;
}

InternetLimits CurrentInternetLimits() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    return limits;
}

// Follows redirects itself within one time budget, then classifies the last hop. A refused URL or
// destination returns the default result untouched.
InternetResult InternetReadUrl(const InternetRequest& request) {
    InternetResult result;
    // The URL reaches libcurl as a C string, so an embedded NUL would silently shorten it.
    if (!HasSupportedScheme(request.url) || request.url.find('\0') != std::string_view::npos) {
        return result;
    }
    // A null destination is only acceptable when no body bytes may be stored.
    if (request.destination == nullptr && request.maxBytes > 0) return result;
    InitLibraryOnce();

    const InternetLimits lim = CurrentInternetLimits();
    // The budget is the lesser of the global and the request's limits; 0 in the request means it
    // adds none. Example: 30000 and 5000 give 5000.
    uint32_t totalMs = lim.totalTimeoutMs;
    if (request.totalTimeoutMs != 0) totalMs = std::min(totalMs, request.totalTimeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    const std::string agent(request.agent);
    std::string url(request.url);
    Transfer transfer;
    Hop hop;
    for (;;) {
        // Each hop gets only the time left before the deadline, so all redirects share one budget.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.clientError = CURLE_OPERATION_TIMEDOUT;
            return result;
        }
        // Reset each hop so that bytes, status and validators of a redirect never reach the final
        // result.
        transfer = Transfer{};
        transfer.destination = request.destination;
        transfer.maxBytes = request.maxBytes;
        transfer.abort = request.abort;
        hop = PerformHop(request, url, agent, transfer, lim, static_cast<uint32_t>(left.count()),
                         result);
        result.responseCode = hop.responseCode;
        result.clientError = static_cast<int>(hop.rc);
        // An abort ends the download at once with nothing delivered.
        if (hop.rc == CURLE_ABORTED_BY_CALLBACK) {
            result.aborted = true;
            return result;
        }
        if (hop.redirectTo.empty()) break;
        // A hop beyond kMaxRedirects, a target IsRedirectAllowed rejects, or one containing NUL
        // ends the download with redirectRefused set.
        if (result.redirects >= kMaxRedirects || !IsRedirectAllowed(url, hop.redirectTo) ||
            hop.redirectTo.find('\0') != std::string::npos) {
            result.redirectRefused = true;
            return result;
        }
        ++result.redirects;
        url = hop.redirectTo;
    }

    // Judged on the final URL, because only HTTP(S) hops carry the conditional headers.
    const bool conditional = IsHttpUrl(url) && (IsSafeHeaderValue(request.ifNoneMatch) ||
                                                IsSafeHeaderValue(request.ifModifiedSince));
    if (hop.rc == CURLE_OK && hop.responseCode == 304) {
        // Unchanged only when this request asked whether it changed.
        if (conditional) result.status = InternetStatus::NotModified;
        return result;
    }
    // Any other 3xx (one without a target) delivers nothing.
    if (hop.rc == CURLE_OK && IsRedirectStatus(hop.responseCode)) return result;
    // Stopping at the byte limit counts as delivered, with truncated set, rather than as an error.
    const bool stoppedAtLimit = hop.rc == CURLE_WRITE_ERROR && transfer.truncated;
    if (hop.rc != CURLE_OK && !stoppedAtLimit) return result;

    result.status = InternetStatus::Delivered;
    result.bytesDelivered = transfer.written;
    result.truncated = transfer.truncated;
    result.etag = std::move(transfer.etag);
    result.lastModified = std::move(transfer.lastModified);
    return result;
}

// Puts the connect, total-time and byte limits back to their defaults (process reset).
void ResetInternetLimits() { SetInternetLimits(InternetLimits{}); }

}  // namespace platform
