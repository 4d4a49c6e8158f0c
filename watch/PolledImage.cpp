#include "watch/PolledImage.h"

#include <utility>

#include "watch/DownloadImage.h"

namespace tarvik {

bool IsStrongEtag(std::string_view etag) {
    return etag.size() >= 2 && etag.front() == '"' && etag.back() == '"';
}

PolledImage::Outcome PolledImage::fetch(std::string_view url, uint32_t imageSize,
                                        const std::atomic<bool>* abort, uint32_t totalTimeoutMs) {
    Outcome outcome;
    lastTransferBytes_ = 0;
    if (imageSize == 0) return outcome;
    const bool keptMatches = !kept_.empty() && kept_.size() == imageSize && keptUrl_ == url;
    if (!keptMatches) etag_.clear();
    scratch_.assign(imageSize, 0);

    platform::InternetRequest request;
    request.url = url;
    request.agent = kInternetAgent;
    request.destination = scratch_.data();
    request.maxBytes = imageSize;
    request.ifNoneMatch = etag_;
    request.totalTimeoutMs = totalTimeoutMs;
    request.abort = abort;
    const platform::InternetResult result = platform::InternetReadUrl(request);
    lastTransferBytes_ = result.bodyBytesReceived;
    outcome.aborted = result.aborted;

    // A 304 counts only for a request that carried the kept image's strong ETag.
    if (result.status == platform::InternetStatus::NotModified && keptMatches && !etag_.empty()) {
        outcome.bytes = imageSize;
        outcome.complete = true;
        outcome.reused = true;
        return outcome;
    }
    if (result.status != platform::InternetStatus::Delivered) return outcome;
    outcome.bytes = static_cast<uint32_t>(result.bytesDelivered);
    // A resource longer than the image is not an image of this ROM's size.
    outcome.complete = outcome.bytes == imageSize && !result.truncated;
    if (outcome.complete) {
        std::swap(kept_, scratch_);
        keptUrl_.assign(url);
        etag_ = IsStrongEtag(result.etag) ? result.etag : std::string();
    }
    return outcome;
}

}  // namespace tarvik
