#pragma once
// Internet client: fetches one FTP, HTTP or HTTPS URL into a caller's buffer.
// Direct connection (no proxy), certificate checks on, connect, total and
// minimum-speed limits, a byte limit enforced while the data arrives, and
// redirects followed only as IsRedirectAllowed says, at most kMaxRedirects.
// Host names are looked up on a thread of their own (NameLookup.h), so an
// abort ends a request at once in every phase.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// No time limit beyond the request's own.
inline constexpr uint32_t kNoTimeLimit = 0xFFFFFFFFu;
// The total time of a request that gives no limit of its own: below one
// minute, the shortest polling period.
inline constexpr uint32_t kDefaultRequestTimeoutMs = 50000;

struct InternetLimits {
    uint32_t connectTimeoutMs = 30000;  // name lookup and connection
    // The most any request may take (tests shorten it); below it, the request's own limit.
    uint32_t totalTimeoutMs = kNoTimeLimit;
    // A transfer slower than this many bytes a second for lowSpeedSeconds ends.
    uint32_t lowSpeedBytesPerSecond = 1000;
    uint32_t lowSpeedSeconds = 10;
};

// Time limits for every later request; tests shorten them.
void SetInternetLimits(const InternetLimits& limits);
InternetLimits CurrentInternetLimits();

struct InternetRequest {
    std::string_view url;    // "http://", "https://" or "ftp://"; anything else fails
    std::string_view agent;  // User-Agent of HTTP requests
    uint8_t* destination = nullptr;
    size_t maxBytes = 0;  // never more than this many bytes are written to destination
    // Validators of an earlier complete response; when set, an HTTP(S) request
    // is conditional and an unchanged resource answers NotModified, no body.
    std::string_view ifNoneMatch;
    std::string_view ifModifiedSince;
    // Resuming an interrupted HTTP(S) download: destination already holds its
    // first resumeFrom bytes, and the request asks for the rest if the
    // resource still has the strong ETag ifRange. A 206 answer from there is
    // written behind them; a 200 answer (the resource changed) from the start.
    size_t resumeFrom = 0;
    std::string_view ifRange;
    // The whole download's time, redirects included (0: kDefaultRequestTimeoutMs),
    // never more than the limits' total time.
    uint32_t totalTimeoutMs = 0;
    // When it turns true (any thread), the transfer stops within about a second.
    const std::atomic<bool>* abort = nullptr;
};

enum class InternetStatus {
    Delivered,    // bytesDelivered bytes are in destination (the data ended or filled maxBytes)
    NotModified,  // conditional request: the resource is unchanged, nothing was written
    // The answer's body broke off (time limit, too slow, connection closed):
    // its first bytesDelivered bytes are in destination.
    Interrupted,
    Failed,  // the URL could not be opened, the server refused, or the read failed
};

struct InternetResult {
    InternetStatus status = InternetStatus::Failed;
    size_t bytesDelivered = 0;
    bool truncated = false;  // the resource held more than maxBytes
    // Validators of the response (HTTP only; empty when the server sent none).
    std::string etag;
    std::string lastModified;
    uint64_t bodyBytesReceived = 0;  // body bytes that came over the connection
    int clientError = 0;             // the client library's code, 0 on success
    long responseCode = 0;           // HTTP status or FTP reply code
    int redirects = 0;               // redirects followed
    bool redirectRefused = false;    // a redirect that IsRedirectAllowed refuses, or one too many
    bool aborted = false;            // stopped through request.abort
    bool resumed = false;            // a 206 answer continued at request.resumeFrom
    // The wait a 429 or 503 answer's Retry-After asks for, in seconds; -1: none.
    int64_t retryAfterSeconds = -1;
};

// A client kept between requests: a request through the same session reuses
// the connection of the one before when the server keeps it open (one poll's
// image and signature on one connection).
class InternetSession {
  public:
    InternetSession();
    ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    struct Handle;
    Handle* handle() const { return handle_.get(); }

  private:
    std::unique_ptr<Handle> handle_;
};

// Longest validator kept from a response; longer ones are dropped.
inline constexpr size_t kMaxValidatorChars = 256;

InternetResult InternetReadUrl(const InternetRequest& request);
InternetResult InternetReadUrl(InternetSession& session, const InternetRequest& request);

// Body bytes of an answer that is not the file (a redirect, an error) that are
// read and dropped; more ends the request.
inline constexpr size_t kMaxSkippedBodyBytes = 65536;

// Puts the limits back to their defaults (process reset).
void ResetInternetLimits();

}  // namespace platform
