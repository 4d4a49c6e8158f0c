// The Internet client on libcurl. Only this file includes libcurl.

#include "net/Internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "net/InternetAnswer.h"
#include "net/NameLookup.h"

namespace platform {
namespace {

// These tie the shared codes to libcurl's, since clientError is just the CURLcode cast to int and
// callers compare it with internet_error values.
static_assert(internet_error::kWriteError == CURLE_WRITE_ERROR);
static_assert(internet_error::kTimedOut == CURLE_OPERATION_TIMEDOUT);
static_assert(internet_error::kAborted == CURLE_ABORTED_BY_CALLBACK);
static_assert(internet_error::kHttpReturnedError == CURLE_HTTP_RETURNED_ERROR);

// curl_global_init runs once per process; each session calls this before curl_easy_init.
void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One hop's answer and the caller's abort flag, as libcurl's callbacks see them.
struct Transfer {
    // Lives on PerformHop's stack; libcurl gets its address for all three callbacks, which run
    // only inside curl_easy_perform.
    HopAnswer* answer = nullptr;
    const std::atomic<bool>* abort = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    // Returning fewer bytes than offered makes libcurl end the transfer with CURLE_WRITE_ERROR.
    // PerformHop reads that, with skippedCut, as a redirect body cut short.
    return t->answer->takeBody(reinterpret_cast<const uint8_t*>(data), bytes) ? bytes : 0;
}

size_t ReadHeaderLine(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    t->answer->takeHeaderLine(std::string_view(data, bytes));
    return bytes;
}

// Stops the transfer once the caller's abort flag is set.
int CheckAbort(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(userdata);
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which matches
    // internet_error::kAborted.
    return t->abort != nullptr && t->abort->load() ? 1 : 0;
}

// A list of texts handed to libcurl, freed with the hop.
class TextList {
  public:
    TextList() = default;
    ~TextList() {
        if (list_ != nullptr) curl_slist_free_all(list_);
    }
    // Copies are deleted so the list is freed exactly once.
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    bool add(const std::string& text) {
        curl_slist* next = curl_slist_append(list_, text.c_str());
        // curl_slist_append leaves the old list intact on failure, so list_ is replaced only on
        // success.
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
    // Runs on both paths: whatever was allocated is freed, and curl_free accepts null.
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

// Looks the hop's host up (abortable) and lists its addresses for libcurl, so
// that libcurl never waits for a resolver itself.
CURLcode ResolveHost(const std::string& url, const std::atomic<bool>* abort, uint32_t timeoutMs,
                     TextList& resolve) {
    std::string host;
    std::string port;
    if (!HostAndPort(url, host, port)) return CURLE_URL_MALFORMAT;
    // A bracketed IPv6 host needs no lookup. The resolve list stays empty, so Configure sets no
    // CURLOPT_RESOLVE.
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
               const std::string& agent, Transfer& transfer, size_t resumeFrom,
               const InternetLimits& lim, uint32_t timeoutMs, TextList& headers,
               TextList& resolve) {
    // Clears every option of the previous hop, including its pointers to freed lists, while the
    // connection cache stays.
    curl_easy_reset(h);  // keeps the open connections
    bool ok = true;
    // The first failing setopt sticks: later calls still run, but ok stays false.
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
    // The list is handed over only when ResolveHost filled it.
    if (resolve.get() != nullptr) set(curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get()));
    for (const std::string& line : RequestHeaderLines(request, url, resumeFrom)) {
        // The agent is not among these lines; it goes through CURLOPT_USERAGENT.
        ok = ok && headers.add(line);
    }
    if (headers.get() != nullptr) set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
    return ok;
}

HopEnd PerformHop(CURL* h, const InternetRequest& request, const std::string& url,
                  HopAnswer& answer, uint32_t timeoutMs, InternetResult& result) {
    // Limits are read once per hop, so a change made meanwhile takes effect from the next hop on.
    const InternetLimits lim = CurrentInternetLimits();
    const std::string agent(request.agent);
    // A range is asked for only on http(s) hops of a request that MayResume allows; otherwise the
    // hop starts at 0.
    const size_t resumeFrom = MayResume(request) && IsHttpUrl(url) ? request.resumeFrom : 0;
    HopEnd hop;
    // headers and resolve must live through curl_easy_perform, because libcurl keeps pointers to
    // them, not copies.
    TextList headers;
    TextList resolve;
    Transfer transfer{&answer, request.abort};
    CURLcode rc =
        ResolveHost(url, request.abort, std::min(lim.connectTimeoutMs, timeoutMs), resolve);
    if (rc == CURLE_OK && !Configure(h, request, url, agent, transfer, resumeFrom, lim, timeoutMs,
                                     headers, resolve)) {
        rc = CURLE_FAILED_INIT;
    }
    hop.clientError = static_cast<int>(rc);
    // A setup failure ends the hop with only clientError set, before any request is made.
    if (rc != CURLE_OK) return hop;
    rc = curl_easy_perform(h);
    hop.clientError = static_cast<int>(rc);
    // The response code stays 0 when no answer arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.responseCode);
    curl_off_t received = 0;
    if (curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK && received > 0) {
        // Body bytes add up across hops, the bodies of redirect answers included.
        result.bodyBytesReceived += static_cast<uint64_t>(received);
    }
    if (!IsRedirectStatus(hop.responseCode)) return hop;
    char* target = nullptr;
    if (rc == CURLE_OK) {
        // Even with FOLLOWLOCATION off, libcurl reports the absolute target of the Location header
        // here.
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr) {
            hop.redirectTo = target;
        }
    } else if (rc == CURLE_WRITE_ERROR && answer.skippedCut() && !answer.location().empty()) {
        // The body was cut short; the headers were whole.
        hop.redirectTo = ResolveLocation(url, answer.location());
    }
    // A redirect status that ended with any other error carries no target.
    return hop;
}

}  // namespace

// Keeps the CURL type out of the header that declares InternetSession.
struct InternetSession::Handle {
    CURL* curl = nullptr;
};

InternetSession::InternetSession() : handle_(std::make_unique<Handle>()) {
    InitLibraryOnce();
    // curl may stay null on failure; InternetReadUrl checks for that.
    handle_->curl = curl_easy_init();
}

InternetSession::~InternetSession() {
    if (handle_->curl != nullptr) curl_easy_cleanup(handle_->curl);
}

// A one-shot session: its connections end with this call.
InternetResult InternetReadUrl(const InternetRequest& request) {
    InternetSession session;
    return InternetReadUrl(session, request);
}

InternetResult InternetReadUrl(InternetSession& session, const InternetRequest& request) {
    CURL* handle = session.handle()->curl;
    // A session without a handle gives the default result.
    if (handle == nullptr) return InternetResult{};
    // FollowHops calls this once per hop. Every hop uses the same handle, so an open connection
    // can serve the next hop.
    return FollowHops(request, [&](const std::string& url, HopAnswer& answer, uint32_t timeLeftMs,
                                   InternetResult& result) {
        return PerformHop(handle, request, url, answer, timeLeftMs, result);
    });
}

}  // namespace platform
