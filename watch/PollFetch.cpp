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
// limits, same redirect rule) and checks it over the image's bytes.
bool DownloadedSignatureAccepted(std::string_view url, std::span<const uint8_t> image,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t timeoutMs) {
    if (!options.imageKeyValid) return false;
    const std::string signatureUrl = std::string(url) + std::string(kSignatureSuffix);
    uint8_t signature[kImageSignatureBytes] = {};
    platform::InternetRequest request;
    request.url = signatureUrl;
    request.agent = kInternetAgent;
    request.destination = signature;
    request.maxBytes = sizeof signature;
    request.totalTimeoutMs = timeoutMs;
    request.abort = &abort;
    const platform::InternetResult result = platform::InternetReadUrl(request);
    if (result.status != platform::InternetStatus::Delivered || result.truncated ||
        result.bytesDelivered != sizeof signature) {
        return false;
    }
    return ImageSignatureAccepted(options, image, signature);
}

}  // namespace

PollFetchResult FetchPolledImage(PolledImage& polled, std::string_view url, uint32_t imageSize,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t limitMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    PollFetchResult result;
    result.image = polled.fetch(url, imageSize, &abort, limitMs);
    if (!result.image.complete) return result;
    if (!ImageSignatureRequired(options)) {
        result.signatureAccepted = true;
        return result;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return result;
    result.signatureAccepted =
        DownloadedSignatureAccepted(url, std::span<const uint8_t>(polled.image(), imageSize),
                                    options, abort, static_cast<uint32_t>(left));
    return result;
}

}  // namespace tarvik
