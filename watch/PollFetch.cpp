#include "watch/PollFetch.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>

#include "image/ImageSignature.h"
#include "platform/Internet.h"
#include "watch/DownloadImage.h"

namespace tarvik {

namespace {

// Downloads url + ".sig" (exactly kImageSignatureBytes, as any download: same
// limits, same redirect rule) over the poll's session and checks it over the
// image's bytes.
void CheckDownloadedSignature(platform::InternetSession& session, std::string_view url,
                              std::span<const uint8_t> image, const UpdateOptions& options,
                              const std::atomic<bool>& abort, uint32_t timeoutMs,
                              PollFetchResult& result) {
    const std::string signatureUrl = std::string(url) + std::string(kSignatureSuffix);
    uint8_t signature[kImageSignatureBytes] = {};
    platform::InternetRequest request;
    request.url = signatureUrl;
    request.agent = kInternetAgent;
    request.destination = signature;
    request.maxBytes = sizeof signature;
    request.totalTimeoutMs = timeoutMs;
    request.abort = &abort;
    const platform::InternetResult fetched = platform::InternetReadUrl(session, request);
    if (fetched.status != platform::InternetStatus::Delivered) {
        result.failed = !fetched.aborted;
        result.retryAfterSeconds = fetched.retryAfterSeconds;
        return;
    }
    if (fetched.truncated || fetched.bytesDelivered != sizeof signature) return;
    result.signatureAccepted = ImageSignatureAccepted(options, image, signature);
}

}  // namespace

PollFetchResult FetchPolledImage(PolledImage& polled, std::string_view url, uint32_t imageSize,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t limitMs) {
    using Clock = std::chrono::steady_clock;
    PollFetchResult result;
    if (ImageSignatureRequired(options) && !options.imageKeyValid) return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    platform::InternetSession session;
    result.image = polled.fetch(url, imageSize, &abort, limitMs, &session);
    result.failed = result.image.failed;
    result.retryAfterSeconds = result.image.retryAfterSeconds;
    if (!result.image.complete) return result;
    if (!ImageSignatureRequired(options)) {
        result.signatureAccepted = true;
        return result;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return result;
    CheckDownloadedSignature(session, url, std::span<const uint8_t>(polled.image(), imageSize),
                             options, abort, static_cast<uint32_t>(left), result);
    return result;
}

}  // namespace tarvik
