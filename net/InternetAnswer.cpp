/*
 * Runs one download as a chain of hops and turns each hop's header lines and body bytes into an
 * InternetResult. FollowHops checks the request, sets one deadline for the whole download, and for
 * each hop builds a fresh HopAnswer and hands it to the caller's HopRunner. The runner feeds the
 * answer header lines through takeHeaderLine and body bytes through takeBody. A non-empty redirect
 * target starts another hop until the redirects are used up or refused. Finally, the last hop's
 * finish sorts the status, bytes and validators into the result.
 */
#include "net/InternetAnswer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "net/HttpHeaders.h"
#include "net/UrlScheme.h"

namespace platform {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Header names may arrive in any case, so names are compared letter by letter in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view other) {
    if (text.size() != other.size()) return false;
    for (size_t i = 0; i < other.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(other[i])) return false;
    }
    return true;
}

bool IsPrintableAscii(std::string_view value) {
    // Rejects control characters, including CR and LF, so a kept value can never split a header
    // line when it is sent back.
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// The answer's body is the file: any FTP answer (no HTTP status), or HTTP 2xx.
bool IsFileStatus(long httpStatus) {
    return httpStatus == 0 || (httpStatus >= 200 && httpStatus <= 299);
}

}  // namespace

bool IsHttpUrl(std::string_view url) {
    const UrlScheme scheme = SchemeOf(url);
    return scheme == UrlScheme::Http || scheme == UrlScheme::Https;
}

bool IsSafeHeaderValue(std::string_view value) {
    // An empty value counts as unset, so an empty ifNoneMatch or ifModifiedSince adds no header.
    return !value.empty() && value.size() <= kMaxValidatorChars && IsPrintableAscii(value);
}

// 304 Not Modified is in the 3xx range but is no redirect; finish handles it as its own case.
bool IsRedirectStatus(long status) { return status >= 300 && status <= 399 && status != 304; }

std::vector<std::string> RequestHeaderLines(const InternetRequest& request, std::string_view url,
                                            size_t resumeFrom) {
    std::vector<std::string> lines;
    // FTP URLs get no extra header lines.
    if (!IsHttpUrl(url)) return lines;
    if (IsSafeHeaderValue(request.ifNoneMatch)) {
        lines.push_back("If-None-Match: " + std::string(request.ifNoneMatch));
    }
    if (IsSafeHeaderValue(request.ifModifiedSince)) {
        lines.push_back("If-Modified-Since: " + std::string(request.ifModifiedSince));
    }
    if (resumeFrom > 0) {
        // An open-ended range: a resumeFrom of 4096 sends "Range: bytes=4096-". If the ETag no
        // longer matches, If-Range makes the server send the whole resource instead.
        lines.push_back("Range: bytes=" + std::to_string(resumeFrom) + "-");
        lines.push_back("If-Range: " + std::string(request.ifRange));
    }
    return lines;
}

bool MayResume(const InternetRequest& request) {
    // A strong ETag starts with a quote. A weak one (W/"...") is not usable with If-Range, so it
    // turns resuming off.
    return request.resumeFrom > 0 && IsSafeHeaderValue(request.ifRange) &&
           request.ifRange.front() == '"';
}

uint32_t RequestTimeMs(const InternetRequest& request, const InternetLimits& limits) {
    // A request giving 0 under the default limits gets min(0xFFFFFFFF, 50000) = 50000 ms. A test
    // total of 2000 caps every request at 2000 ms.
    const uint32_t asked =
        request.totalTimeoutMs != 0 ? request.totalTimeoutMs : kDefaultRequestTimeoutMs;
    return std::min(limits.totalTimeoutMs, asked);
}

HopAnswer::HopAnswer(const InternetRequest& request, size_t resumeFrom)
    : request_(request), resumeFrom_(resumeFrom) {}

void HopAnswer::takeHeaderLine(std::string_view line) {
    // A new status line (an interim 1xx, or the next answer after a followed redirect) clears
    // every field of the answer before it. Only the last answer's headers reach the result.
    if (line.size() >= 5 && EqualsIgnoringCase(line.substr(0, 5), "HTTP/")) {
        httpStatus_ = StatusOfLine(line);
        contentRangeStart_ = -1;
        etag_.clear();
        lastModified_.clear();
        retryAfter_.clear();
        date_.clear();
        location_.clear();
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "location")) {
        // Location has its own, longer bound, so it is checked before IsSafeHeaderValue. A target
        // that is too long or unprintable is ignored, and location_ stays empty.
        if (value.size() <= kMaxLocationChars && IsPrintableAscii(value)) location_.assign(value);
        return;
    }
    if (!IsSafeHeaderValue(value)) return;
    if (EqualsIgnoringCase(name, "etag")) {
        etag_.assign(value);
    } else if (EqualsIgnoringCase(name, "last-modified")) {
        lastModified_.assign(value);
    } else if (EqualsIgnoringCase(name, "content-range")) {
        // A malformed Content-Range gives -1, which takeBody treats as a 206 from the wrong place.
        contentRangeStart_ = ContentRangeStart(value);
    } else if (EqualsIgnoringCase(name, "retry-after")) {
        retryAfter_.assign(value);
    } else if (EqualsIgnoringCase(name, "date")) {
        date_.assign(value);
    }
}

bool HopAnswer::takeBody(const uint8_t* data, size_t bytes) {
    if (!IsFileStatus(httpStatus_)) {
        // A redirect's or an error's body is not the file: read a little, then stop.
        skipped_ += bytes;
        // Up to kMaxSkippedBodyBytes of an unwanted body is read and dropped. One more byte stops
        // the hop, and skippedCut_ records that.
        if (skipped_ <= kMaxSkippedBodyBytes) return true;
        skippedCut_ = true;
        return false;
    }
    // A 206 counts only when a range was asked for and the server's range starts exactly at
    // resumeFrom. Otherwise the kept bytes and the new ones would not join up.
    if (httpStatus_ == 206 &&
        (resumeFrom_ == 0 || contentRangeStart_ != static_cast<int64_t>(resumeFrom_))) {
        wrongRange_ = true;
        return false;
    }
    const size_t start = base();
    // With maxBytes 100, a resume at 60 and 30 bytes written, 10 more fit. Once base plus written
    // reaches maxBytes, room is 0.
    const size_t room =
        request_.maxBytes > start + written_ ? request_.maxBytes - start - written_ : 0;
    const size_t taken = std::min(bytes, room);
    if (taken > 0) {
        std::memcpy(request_.destination + start + written_, data, taken);
        written_ += taken;
    }
    if (taken < bytes) {
        // The byte limit is reached: stop the transfer here.
        truncated_ = true;
        return false;
    }
    return true;
}

int64_t HopAnswer::retryAfter() const {
    if (retryAfter_.empty()) return -1;
    // The response's own Date is preferred as "now", so a date-form Retry-After does not depend on
    // the local clock agreeing with the server. The local clock is the fallback.
    int64_t now = ParseHttpDate(date_);
    if (now < 0) {
        now = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    }
    return RetryAfterSeconds(retryAfter_, now);
}

void HopAnswer::finish(std::string_view url, int clientError, long responseCode,
                       InternetResult& result) {
    const bool http = IsHttpUrl(url);
    // Retry-After is reported for 429 and 503 even though these answers deliver nothing.
    if (http && (responseCode == 429 || responseCode == 503)) {
        result.retryAfterSeconds = retryAfter();
    }
    if (http && clientError == internet_error::kOk && responseCode == 304) {
        // Unchanged only when this request asked whether it changed.
        const bool conditional =
            IsSafeHeaderValue(request_.ifNoneMatch) || IsSafeHeaderValue(request_.ifModifiedSince);
        // A 304 to a request that sent no validator leaves the result Failed.
        if (conditional) result.status = InternetStatus::NotModified;
        return;
    }
    // Any other answer but 2xx (a 3xx without a target, an error) delivers nothing.
    if (http && !(responseCode >= 200 && responseCode <= 299)) {
        // Only 4xx and 5xx answers become kHttpReturnedError, and only when the hop itself ended
        // without an error of its own.
        if (responseCode >= 400 && result.clientError == internet_error::kOk) {
            result.clientError = internet_error::kHttpReturnedError;
        }
        return;
    }
    // A 206 from the wrong place delivers nothing, and the result stays Failed.
    if (wrongRange_) return;
    // When takeBody stops the transfer at maxBytes, the client reports it as a write error. Here
    // that counts as a full delivery.
    const bool stoppedAtLimit = clientError == internet_error::kWriteError && truncated_;
    result.resumed = http && responseCode == 206;
    // A resumed answer counts the kept bytes too: a resume at 4096 plus 1000 new bytes gives 5096.
    result.bytesDelivered = base() + written_;
    result.truncated = truncated_;
    result.etag = std::move(etag_);
    result.lastModified = std::move(lastModified_);
    if (clientError == internet_error::kOk || stoppedAtLimit) {
        result.status = InternetStatus::Delivered;
    } else if (http) {
        // Time limit, too slow, connection lost: what arrived may be continued.
        result.status = InternetStatus::Interrupted;
    } else {
        // An FTP transfer that broke off cannot be continued, so no bytes are reported and the
        // result stays Failed.
        result.bytesDelivered = 0;
    }
}

InternetResult FollowHops(const InternetRequest& request, const HopRunner& runHop) {
    InternetResult result;
    if (SchemeOf(request.url) == UrlScheme::Other ||
        request.url.find('\0') != std::string_view::npos) {
        return result;
    }
    // A null destination is allowed only with maxBytes 0, where room in takeBody is always 0 and
    // nothing is copied.
    if (request.destination == nullptr && request.maxBytes > 0) return result;
    // A resumeFrom above maxBytes would put the kept bytes beyond the buffer's limit.
    if (request.resumeFrom > request.maxBytes) return result;

    const uint32_t totalMs = RequestTimeMs(request, CurrentInternetLimits());
    // One deadline covers every hop, and each hop is given only the time still left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    const bool resume = MayResume(request);
    std::string url(request.url);
    std::optional<HopAnswer> answer;
    HopEnd hop;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked before each hop, so a chain of redirects cannot outlast the download's time.
        if (left.count() <= 0) {
            result.clientError = internet_error::kTimedOut;
            return result;
        }
        // Each hop gets a fresh answer. Resuming applies only to HTTP(S) hops, so a redirect to an
        // FTP URL asks from byte 0.
        answer.emplace(request, resume && IsHttpUrl(url) ? request.resumeFrom : 0);
        hop = runHop(url, *answer, static_cast<uint32_t>(left.count()), result);
        result.responseCode = hop.responseCode;
        result.clientError = hop.clientError;
        if (hop.clientError == internet_error::kAborted) {
            result.aborted = true;
            return result;
        }
        if (hop.redirectTo.empty()) break;
        // When result.redirects already equals kMaxRedirects, the next redirect is refused instead
        // of followed.
        if (result.redirects >= kMaxRedirects || !IsRedirectAllowed(url, hop.redirectTo) ||
            hop.redirectTo.find('\0') != std::string::npos) {
            result.redirectRefused = true;
            return result;
        }
        ++result.redirects;
        url = hop.redirectTo;
    }
    // answer is always set here, because the loop runs at least one hop before it can break.
    answer->finish(url, hop.clientError, hop.responseCode, result);
    return result;
}

}  // namespace platform
