/*
 * Runs one poll's downloads on the transfer thread over one InternetSession: the image through
 * PolledImage, then, when signatures are required, the image's detached signature, the release
 * manifest and the manifest's signature. The image gets the whole limit, and each small file gets
 * only what remains of the same deadline. Any step that fails or runs out of time returns the
 * result as far as it got, with signatureAccepted false; failed and retryAfterSeconds come from
 * the last request that set them.
 */
#include "watch/PollFetch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "image/ImageSignature.h"
#include "image/ManifestText.h"
#include "image/SignedRelease.h"
#include "net/Internet.h"
#include "watch/DownloadImage.h"

namespace tarvik {

namespace {

// Downloads url over the poll's session into destination (as any download:
// same limits, same redirect rule). The count delivered, or nothing when the
// file did not come whole or held more than destination; a failure to fetch
// (not an abort) marks result failed.
std::optional<size_t> FetchSmallFile(platform::InternetSession& session, const std::string& url,
                                     std::span<uint8_t> destination, const std::atomic<bool>& abort,
                                     uint32_t timeoutMs, PollFetchResult& result) {
    platform::InternetRequest request;
    request.url = url;
    request.agent = kInternetAgent;
    request.destination = destination.data();
    // maxBytes is the destination's size, so a longer file arrives truncated and is refused below.
    request.maxBytes = destination.size();
    request.totalTimeoutMs = timeoutMs;
    request.abort = &abort;
    const platform::InternetResult fetched = platform::InternetReadUrl(session, request);
    if (fetched.status != platform::InternetStatus::Delivered) {
        // An abort is not a failure of the site, so it leads to no back-off.
        result.failed = !fetched.aborted;
        result.retryAfterSeconds = fetched.retryAfterSeconds;
        return std::nullopt;
    }
    // A truncated file is refused just like a missing one, even though bytes arrived.
    if (fetched.truncated) return std::nullopt;
    return fetched.bytesDelivered;
}

// Milliseconds left until deadline; 0 when it has passed.
uint32_t MsLeft(std::chrono::steady_clock::time_point deadline) {
    // Rounds down to whole milliseconds; once the deadline has passed the count is negative and
    // becomes 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

}  // namespace

PollFetchResult FetchPolledImage(PolledImage& polled, std::string_view url, uint32_t imageSize,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t limitMs) {
    using Clock = std::chrono::steady_clock;
    PollFetchResult result;
    // With a required signature but an invalid key, nothing is fetched and the default result is
    // returned: not failed, signature not accepted.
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
    // The image's signature, then the release manifest and its signature.
    uint8_t signature[kImageSignatureBytes] = {};
    uint32_t left = MsLeft(deadline);
    // With no time left after the image, the signature is not fetched and signatureAccepted stays
    // false while failed does not turn true.
    if (left == 0) return result;
    const std::string imageUrl(url);
    const std::optional<size_t> signatureBytes = FetchSmallFile(
        session, imageUrl + std::string(kSignatureSuffix), signature, abort, left, result);
    // The signature must fill exactly kImageSignatureBytes. A shorter file or a mismatch over the
    // kept image ends the poll unaccepted.
    if (signatureBytes != sizeof signature ||
        !ImageSignatureAccepted(options, std::span<const uint8_t>(polled.image(), imageSize),
                                signature)) {
        return result;
    }
    // Sized to the maxima so each read is capped by its buffer, then shrunk below to the counts
    // delivered.
    result.manifest.resize(kManifestMaxBytes);
    result.manifestSignature.resize(kImageSignatureBytes);
    left = MsLeft(deadline);
    const std::optional<size_t> manifestBytes =
        left == 0 ? std::nullopt
                  : FetchSmallFile(session, imageUrl + std::string(kManifestSuffix),
                                   result.manifest, abort, left, result);
    left = MsLeft(deadline);
    // The manifest's signature is requested only after the manifest itself arrived.
    const std::optional<size_t> manifestSignatureBytes =
        !manifestBytes || left == 0
            ? std::nullopt
            : FetchSmallFile(session, imageUrl + std::string(kManifestSignatureSuffix),
                             result.manifestSignature, abort, left, result);
    // If either file is missing, both are cleared, so the main thread never sees half a release.
    if (!manifestSignatureBytes) {
        result.manifest.clear();
        result.manifestSignature.clear();
        return result;
    }
    result.manifest.resize(*manifestBytes);
    result.manifestSignature.resize(*manifestSignatureBytes);
    result.signatureAccepted = true;
    return result;
}

}  // namespace tarvik
