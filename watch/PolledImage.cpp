#include "watch/PolledImage.h"

#include <utility>

#include "net/Internet.h"
#include "watch/DownloadImage.h"

namespace tarvik {

bool IsStrongEtag(std::string_view etag) {
    return etag.size() >= 2 && etag.front() == '"' && etag.back() == '"';
}

void PolledImage::dropPartial() {
    partialBytes_ = 0;
    partialUrl_.clear();
    partialEtag_.clear();
}

PolledImage::Outcome PolledImage::fetch(std::string_view url, uint32_t imageSize,
                                        const std::atomic<bool>* abort, uint32_t totalTimeoutMs,
                                        platform::InternetSession* session) {
    Outcome outcome;
    lastTransferBytes_ = 0;
    if (imageSize == 0) return outcome;
    const bool keptMatches = !kept_.empty() && kept_.size() == imageSize && keptUrl_ == url;
    if (!keptMatches) etag_.clear();
    const bool partialMatches = partialBytes_ > 0 && partialBytes_ < imageSize &&
                                scratch_.size() == imageSize && partialUrl_ == url;
    if (!partialMatches) {
        dropPartial();
        scratch_.assign(imageSize, 0);
    }

    platform::InternetRequest request;
    request.url = url;
    request.agent = kInternetAgent;
    request.destination = scratch_.data();
    request.maxBytes = imageSize;
    request.ifNoneMatch = etag_;
    request.resumeFrom = partialBytes_;
    request.ifRange = partialEtag_;
    request.totalTimeoutMs = totalTimeoutMs;
    request.abort = abort;
    const platform::InternetResult result = session != nullptr
                                                ? platform::InternetReadUrl(*session, request)
                                                : platform::InternetReadUrl(request);
    lastTransferBytes_ = result.bodyBytesReceived;
    outcome.aborted = result.aborted;
    outcome.retryAfterSeconds = result.retryAfterSeconds;
    // A range answer continues the image If-Range named, whether or not it repeats the tag.
    const std::string etag = result.resumed && result.etag.empty() ? partialEtag_ : result.etag;

    if (result.status == platform::InternetStatus::Interrupted) {
        // A transfer that brought nothing new counts as a failed poll.
        outcome.failed = result.bytesDelivered <= partialBytes_;
        // Kept for the next poll only when a strong tag names the image.
        if (IsStrongEtag(etag) && result.bytesDelivered > 0 &&
            (!result.resumed || etag == partialEtag_)) {
            partialBytes_ = static_cast<uint32_t>(result.bytesDelivered);
            partialUrl_.assign(url);
            partialEtag_ = etag;
        } else {
            dropPartial();
        }
        outcome.bytes = static_cast<uint32_t>(result.bytesDelivered);
        return outcome;
    }
    dropPartial();
    // A 304 counts only for a request that carried the kept image's strong ETag.
    if (result.status == platform::InternetStatus::NotModified && keptMatches && !etag_.empty()) {
        outcome.bytes = imageSize;
        outcome.complete = true;
        outcome.reused = true;
        return outcome;
    }
    if (result.status != platform::InternetStatus::Delivered) {
        outcome.failed = !result.aborted;
        return outcome;
    }
    outcome.bytes = static_cast<uint32_t>(result.bytesDelivered);
    outcome.resumed = result.resumed;
    // A longer file is read up to the image's size, as any download.
    outcome.complete = outcome.bytes == imageSize;
    if (outcome.complete) {
        std::swap(kept_, scratch_);
        keptUrl_.assign(url);
        etag_ = IsStrongEtag(etag) ? etag : std::string();
    }
    return outcome;
}

}  // namespace tarvik
