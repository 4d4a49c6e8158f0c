// The Internet client on libcurl. Only this file includes libcurl.

#include "platform/Internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/HttpHeaders.h"
#include "platform/NameLookup.h"
#include "platform/UrlScheme.h"

namespace platform {
namespace {

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view text, std::string_view other) {
    if (text.size() != other.size()) return false;
    for (size_t i = 0; i < other.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(other[i])) return false;
    }
    return true;
}

bool IsHttpUrl(std::string_view url) {
    const UrlScheme scheme = SchemeOf(url);
    return scheme == UrlScheme::Http || scheme == UrlScheme::Https;
}

bool HasSupportedScheme(std::string_view url) { return SchemeOf(url) != UrlScheme::Other; }

// Longest redirect target read from a Location header.
constexpr size_t kMaxLocationChars = 2048;

bool IsPrintableAscii(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// A header value we send or keep: printable ASCII only, bounded.
bool IsSafeHeaderValue(std::string_view value) {
    return !value.empty() && value.size() <= kMaxValidatorChars && IsPrintableAscii(value);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

bool IsRedirectStatus(long status) { return status >= 300 && status <= 399 && status != 304; }

// The answer's body is the file: any FTP answer (no HTTP status), or HTTP 2xx.
bool IsFileStatus(long httpStatus) {
    return httpStatus == 0 || (httpStatus >= 200 && httpStatus <= 299);
}

// One hop's answer as its headers and body arrive.
struct Transfer {
    uint8_t* destination = nullptr;
    size_t maxBytes = 0;
    size_t resumeFrom = 0;  // the range asked for starts here (0: none asked)
    size_t written = 0;     // body bytes written behind the answer's first byte
    bool truncated = false;
    bool wrongRange = false;  // a 206 that does not continue where asked
    size_t skipped = 0;       // body bytes of an answer that is not the file
    bool skippedCut = false;  // more than kMaxSkippedBodyBytes of them
    long httpStatus = 0;      // of the answer whose headers came last
    int64_t contentRangeStart = -1;
    std::string etag;
    std::string lastModified;
    std::string retryAfter;
    std::string date;
    std::string location;
    const std::atomic<bool>* abort = nullptr;

    // Where the body's first byte goes: behind the kept bytes for a range answer.
    size_t base() const { return httpStatus == 206 ? resumeFrom : 0; }
};

size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    if (!IsFileStatus(t->httpStatus)) {
        // A redirect's or an error's body is not the file: read a little, then stop.
        t->skipped += bytes;
        if (t->skipped <= kMaxSkippedBodyBytes) return bytes;
        t->skippedCut = true;
        return 0;
    }
    if (t->httpStatus == 206 &&
        (t->resumeFrom == 0 || t->contentRangeStart != static_cast<int64_t>(t->resumeFrom))) {
        t->wrongRange = true;
        return 0;
    }
    const size_t base = t->base();
    const size_t room = t->maxBytes > base + t->written ? t->maxBytes - base - t->written : 0;
    const size_t taken = std::min(bytes, room);
    if (taken > 0) {
        std::memcpy(t->destination + base + t->written, data, taken);
        t->written += taken;
    }
    if (taken < bytes) {
        // The byte limit is reached: stop the transfer here.
        t->truncated = true;
        return 0;
    }
    return bytes;
}

// Keeps the fields of the last answer (a redirect starts a new one).
size_t ReadHeaderLine(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.size() >= 5 && EqualsIgnoringCase(line.substr(0, 5), "HTTP/")) {
        t->httpStatus = StatusOfLine(line);
        t->contentRangeStart = -1;
        t->etag.clear();
        t->lastModified.clear();
        t->retryAfter.clear();
        t->date.clear();
        t->location.clear();
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "location")) {
        if (value.size() <= kMaxLocationChars && IsPrintableAscii(value)) t->location.assign(value);
        return bytes;
    }
    if (!IsSafeHeaderValue(value)) return bytes;
    if (EqualsIgnoringCase(name, "etag")) {
        t->etag.assign(value);
    } else if (EqualsIgnoringCase(name, "last-modified")) {
        t->lastModified.assign(value);
    } else if (EqualsIgnoringCase(name, "content-range")) {
        t->contentRangeStart = ContentRangeStart(value);
    } else if (EqualsIgnoringCase(name, "retry-after")) {
        t->retryAfter.assign(value);
    } else if (EqualsIgnoringCase(name, "date")) {
        t->date.assign(value);
    }
    return bytes;
}

// Stops the transfer once the caller's abort flag is set.
int CheckAbort(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(userdata);
    return t->abort != nullptr && t->abort->load() ? 1 : 0;
}

// A list of texts handed to libcurl, freed with the hop.
class TextList {
  public:
    TextList() = default;
    ~TextList() {
        if (list_ != nullptr) curl_slist_free_all(list_);
    }
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    bool add(const std::string& text) {
        curl_slist* next = curl_slist_append(list_, text.c_str());
        if (next == nullptr) return false;
        list_ = next;
        return true;
    }
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

// Host and port of url, for the name lookup; false when libcurl cannot parse it.
bool HostAndPort(const std::string& url, std::string& host, std::string& port) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    char* h = nullptr;
    char* p = nullptr;
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        host = h;
        port = p;
    }
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(parsed);
    return ok;
}

// The absolute URL of a Location value read against the URL that answered.
std::string ResolveLocation(const std::string& base, const std::string& location) {
    std::string target;
    CURLU* u = curl_url();
    if (u == nullptr) return target;
    char* full = nullptr;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) {
        target = full;
    }
    curl_free(full);
    curl_url_cleanup(u);
    return target;
}

// What one hop ended with.
struct Hop {
    CURLcode rc = CURLE_FAILED_INIT;
    long responseCode = 0;
    std::string redirectTo;  // the absolute target of a redirect, else empty
};

// Looks the hop's host up (abortable) and lists its addresses for libcurl, so
// that libcurl never waits for a resolver itself.
CURLcode ResolveHost(const std::string& url, const std::atomic<bool>* abort, uint32_t timeoutMs,
                     TextList& resolve) {
    std::string host;
    std::string port;
    if (!HostAndPort(url, host, port)) return CURLE_URL_MALFORMAT;
    if (host.size() >= 2 && host.front() == '[') return CURLE_OK;  // an IPv6 literal
    const NameLookupResult found = LookUpHost(host, abort, timeoutMs);
    if (found.status == NameLookupStatus::Aborted) return CURLE_ABORTED_BY_CALLBACK;
    if (found.status == NameLookupStatus::TimedOut) return CURLE_OPERATION_TIMEDOUT;
    if (found.status != NameLookupStatus::Found) return CURLE_COULDNT_RESOLVE_HOST;
    std::string entry = host + ":" + port + ":";
    for (size_t i = 0; i < found.addresses.size(); ++i) {
        const std::string& a = found.addresses[i];
        if (i > 0) entry += ',';
        entry += a.find(':') == std::string::npos ? a : "[" + a + "]";
    }
    return resolve.add(entry) ? CURLE_OK : CURLE_OUT_OF_MEMORY;
}

// Sets up one request (one hop of a download) to url with timeoutMs left.
bool Configure(CURL* h, const InternetRequest& request, const std::string& url,
               const std::string& agent, Transfer& transfer, const InternetLimits& lim,
               uint32_t timeoutMs, TextList& headers, TextList& resolve) {
    curl_easy_reset(h);  // keeps the open connections
    bool ok = true;
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()));
    set(curl_easy_setopt(h, CURLOPT_NOPROXY, "*"));
    set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp"));
    // Redirects are followed here, one hop at a time, so that each is judged.
    set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075700
    // An aborted request never waits for a lookup thread of libcurl's own.
    set(curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L));
#endif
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
    if (resolve.get() != nullptr) set(curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get()));
    if (IsHttpUrl(url)) {
        if (IsSafeHeaderValue(request.ifNoneMatch)) {
            ok = ok && headers.add("If-None-Match: " + std::string(request.ifNoneMatch));
        }
        if (IsSafeHeaderValue(request.ifModifiedSince)) {
            ok = ok && headers.add("If-Modified-Since: " + std::string(request.ifModifiedSince));
        }
        if (transfer.resumeFrom > 0) {
            ok = ok && headers.add("Range: bytes=" + std::to_string(transfer.resumeFrom) + "-") &&
                 headers.add("If-Range: " + std::string(request.ifRange));
        }
        if (headers.get() != nullptr) set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
    }
    return ok;
}

Hop PerformHop(CURL* h, const InternetRequest& request, const std::string& url,
               const std::string& agent, Transfer& transfer, const InternetLimits& lim,
               uint32_t timeoutMs, InternetResult& result) {
    Hop hop;
    TextList headers;
    TextList resolve;
    hop.rc = ResolveHost(url, request.abort, std::min(lim.connectTimeoutMs, timeoutMs), resolve);
    if (hop.rc != CURLE_OK) return hop;
    if (!Configure(h, request, url, agent, transfer, lim, timeoutMs, headers, resolve)) {
        hop.rc = CURLE_FAILED_INIT;
        return hop;
    }
    hop.rc = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.responseCode);
    curl_off_t received = 0;
    if (curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK && received > 0) {
        result.bodyBytesReceived += static_cast<uint64_t>(received);
    }
    if (!IsRedirectStatus(hop.responseCode)) return hop;
    char* target = nullptr;
    if (hop.rc == CURLE_OK) {
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr) {
            hop.redirectTo = target;
        }
    } else if (hop.rc == CURLE_WRITE_ERROR && transfer.skippedCut && !transfer.location.empty()) {
        // The body was cut short; the headers were whole.
        hop.redirectTo = ResolveLocation(url, transfer.location);
    }
    return hop;
}

// The time a 429 or 503 answer asks the client to wait.
int64_t RetryAfterOf(const Transfer& transfer) {
    if (transfer.retryAfter.empty()) return -1;
    int64_t now = ParseHttpDate(transfer.date);
    if (now < 0) {
        now = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    }
    return RetryAfterSeconds(transfer.retryAfter, now);
}

// Sorts the last hop's answer into the result.
void TakeAnswer(const InternetRequest& request, const std::string& url, const Hop& hop,
                Transfer& transfer, InternetResult& result) {
    const bool http = IsHttpUrl(url);
    if (http && (hop.responseCode == 429 || hop.responseCode == 503)) {
        result.retryAfterSeconds = RetryAfterOf(transfer);
    }
    if (http && hop.rc == CURLE_OK && hop.responseCode == 304) {
        // Unchanged only when this request asked whether it changed.
        const bool conditional =
            IsSafeHeaderValue(request.ifNoneMatch) || IsSafeHeaderValue(request.ifModifiedSince);
        if (conditional) result.status = InternetStatus::NotModified;
        return;
    }
    // Any other answer but 2xx (a 3xx without a target, an error) delivers nothing.
    if (http && !(hop.responseCode >= 200 && hop.responseCode <= 299)) {
        if (hop.responseCode >= 400 && result.clientError == CURLE_OK) {
            result.clientError = CURLE_HTTP_RETURNED_ERROR;
        }
        return;
    }
    if (transfer.wrongRange) return;
    const bool stoppedAtLimit = hop.rc == CURLE_WRITE_ERROR && transfer.truncated;
    result.resumed = http && hop.responseCode == 206;
    result.bytesDelivered = transfer.base() + transfer.written;
    result.truncated = transfer.truncated;
    result.etag = std::move(transfer.etag);
    result.lastModified = std::move(transfer.lastModified);
    if (hop.rc == CURLE_OK || stoppedAtLimit) {
        result.status = InternetStatus::Delivered;
    } else if (http) {
        // Time limit, too slow, connection lost: what arrived may be continued.
        result.status = InternetStatus::Interrupted;
    } else {
        result.bytesDelivered = 0;
    }
}

}  // namespace

struct InternetSession::Handle {
    CURL* curl = nullptr;
};

InternetSession::InternetSession() : handle_(std::make_unique<Handle>()) {
    InitLibraryOnce();
    handle_->curl = curl_easy_init();
}

InternetSession::~InternetSession() {
    if (handle_->curl != nullptr) curl_easy_cleanup(handle_->curl);
}

InternetResult InternetReadUrl(const InternetRequest& request) {
    InternetSession session;
    return InternetReadUrl(session, request);
}

InternetResult InternetReadUrl(InternetSession& session, const InternetRequest& request) {
    InternetResult result;
    if (!HasSupportedScheme(request.url) || request.url.find('\0') != std::string_view::npos) {
        return result;
    }
    if (request.destination == nullptr && request.maxBytes > 0) return result;
    if (request.resumeFrom > request.maxBytes) return result;
    CURL* handle = session.handle()->curl;
    if (handle == nullptr) return result;

    const InternetLimits lim = CurrentInternetLimits();
    const uint32_t asked =
        request.totalTimeoutMs != 0 ? request.totalTimeoutMs : kDefaultRequestTimeoutMs;
    const uint32_t totalMs = std::min(lim.totalTimeoutMs, asked);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    const std::string agent(request.agent);
    std::string url(request.url);
    // Only a strong validator may join the kept bytes to the rest.
    const bool resume = request.resumeFrom > 0 && IsSafeHeaderValue(request.ifRange) &&
                        request.ifRange.front() == '"';
    Transfer transfer;
    Hop hop;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.clientError = CURLE_OPERATION_TIMEDOUT;
            return result;
        }
        transfer = Transfer{};
        transfer.destination = request.destination;
        transfer.maxBytes = request.maxBytes;
        transfer.resumeFrom = resume && IsHttpUrl(url) ? request.resumeFrom : 0;
        transfer.abort = request.abort;
        hop = PerformHop(handle, request, url, agent, transfer, lim,
                         static_cast<uint32_t>(left.count()), result);
        result.responseCode = hop.responseCode;
        result.clientError = static_cast<int>(hop.rc);
        if (hop.rc == CURLE_ABORTED_BY_CALLBACK) {
            result.aborted = true;
            return result;
        }
        if (hop.redirectTo.empty()) break;
        if (result.redirects >= kMaxRedirects || !IsRedirectAllowed(url, hop.redirectTo) ||
            hop.redirectTo.find('\0') != std::string::npos) {
            result.redirectRefused = true;
            return result;
        }
        ++result.redirects;
        url = hop.redirectTo;
    }
    TakeAnswer(request, url, hop, transfer, result);
    return result;
}

}  // namespace platform
