#pragma once
// Internet client: fetches one FTP, HTTP or HTTPS URL into a caller's buffer.
// Direct connection (no proxy), certificate checks on, connect, total and
// minimum-speed limits, a byte limit enforced while the data arrives, and
// redirects followed only as IsRedirectAllowed says, at most kMaxRedirects.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct InternetLimits {
    uint32_t connectTimeoutMs = 30000;
    // Below one minute, the shortest polling period.
    uint32_t totalTimeoutMs = 50000;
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
    // 0: the limits' total time; else the smaller of the two (the whole
    // download, redirects included).
    uint32_t totalTimeoutMs = 0;
    // When it turns true (any thread), the transfer stops within about a second.
    const std::atomic<bool>* abort = nullptr;
};

enum class InternetStatus {
    Delivered,    // bytesDelivered bytes are in destination (the data ended or filled maxBytes)
    NotModified,  // conditional request: the resource is unchanged, nothing was written
    Failed,       // the URL could not be opened or the read failed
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
};

// Longest validator kept from a response; longer ones are dropped.
inline constexpr size_t kMaxValidatorChars = 256;

InternetResult InternetReadUrl(const InternetRequest& request);

// Puts the limits back to their defaults (process reset).
void ResetInternetLimits();

}  // namespace platform
