#pragma once
// What the Internet clients share: the result codes, the headers a request
// sends, one hop's answer as its header lines and body bytes arrive, and how
// the last hop's answer becomes the result.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Internet.h"

namespace platform {

// InternetResult::clientError: libcurl's numbers, which every client reports.
namespace internet_error {
inline constexpr int kOk = 0;
inline constexpr int kUnsupportedProtocol = 1;
inline constexpr int kFailedInit = 2;
inline constexpr int kUrlMalformed = 3;
inline constexpr int kCannotResolveHost = 6;
inline constexpr int kCannotConnect = 7;
inline constexpr int kPartialFile = 18;  // the body ended before its announced length
inline constexpr int kHttpReturnedError = 22;
inline constexpr int kWriteError = 23;  // the transfer was stopped while the body arrived
inline constexpr int kOutOfMemory = 27;
inline constexpr int kTimedOut = 28;
inline constexpr int kAborted = 42;
inline constexpr int kGotNothing = 52;
inline constexpr int kSendError = 55;
inline constexpr int kReceiveError = 56;
inline constexpr int kPeerCertificate = 60;
inline constexpr int kRemoteFileNotFound = 78;
}  // namespace internet_error

// Longest redirect target read from a Location header.
inline constexpr size_t kMaxLocationChars = 2048;

bool IsHttpUrl(std::string_view url);
// A header value we send or keep: printable ASCII only, bounded.
bool IsSafeHeaderValue(std::string_view value);
bool IsRedirectStatus(long status);

// The request's extra header lines for url ("Name: value", no line break):
// its validators and, when resumeFrom is above 0, the range from there.
std::vector<std::string> RequestHeaderLines(const InternetRequest& request, std::string_view url,
                                            size_t resumeFrom);

// Whether a download may join its kept bytes to the rest: a strong validator only.
bool MayResume(const InternetRequest& request);

// The whole download's time in milliseconds under the limits.
uint32_t RequestTimeMs(const InternetRequest& request, const InternetLimits& limits);

// One hop's answer as its headers and body arrive.
class HopAnswer {
  public:
    // resumeFrom: the range asked for starts there (0: none asked).
    HopAnswer(const InternetRequest& request, size_t resumeFrom);

    // One header line: a status line ("HTTP/1.1 200 OK") starts a new answer
    // (a redirect's or an interim one's fields are dropped), a field is kept
    // when it is one the result reports.
    void takeHeaderLine(std::string_view line);
    // Body bytes as they arrive; false when the transfer must stop here (the
    // byte limit is reached, an unwanted body is too long, a 206 from the
    // wrong place). Never writes past the request's maxBytes.
    bool takeBody(const uint8_t* data, size_t bytes);

    long httpStatus() const { return httpStatus_; }
    const std::string& location() const { return location_; }
    bool skippedCut() const { return skippedCut_; }
    bool truncated() const { return truncated_; }

    // Sorts the last hop's answer into the result. clientError: the hop's
    // code (kOk, kWriteError when takeBody stopped it, else the failure).
    void finish(std::string_view url, int clientError, long responseCode, InternetResult& result);

  private:
    // Where the body's first byte goes: behind the kept bytes for a range answer.
    size_t base() const { return httpStatus_ == 206 ? resumeFrom_ : 0; }
    int64_t retryAfter() const;

    const InternetRequest& request_;
    size_t resumeFrom_ = 0;
    size_t written_ = 0;  // body bytes written behind the answer's first byte
    bool truncated_ = false;
    bool wrongRange_ = false;
    size_t skipped_ = 0;       // body bytes of an answer that is not the file
    bool skippedCut_ = false;  // more than kMaxSkippedBodyBytes of them
    long httpStatus_ = 0;      // of the answer whose headers came last
    int64_t contentRangeStart_ = -1;
    std::string etag_;
    std::string lastModified_;
    std::string retryAfter_;
    std::string date_;
    std::string location_;
};

// What one hop ended with: its code, the server's answer, and the absolute
// target of a redirect (else empty).
struct HopEnd {
    int clientError = internet_error::kFailedInit;
    long responseCode = 0;
    std::string redirectTo;
};

// Runs one hop to url with timeLeftMs of the download's time left; adds the
// body bytes it received to result.bodyBytesReceived.
using HopRunner = std::function<HopEnd(const std::string& url, HopAnswer& answer,
                                       uint32_t timeLeftMs, InternetResult& result)>;

// A whole download: checks the request, runs its hops, follows redirects as
// IsRedirectAllowed says and at most kMaxRedirects, and sorts the last answer
// into the result.
InternetResult FollowHops(const InternetRequest& request, const HopRunner& runHop);

}  // namespace platform
