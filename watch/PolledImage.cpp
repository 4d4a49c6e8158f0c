#include "watch/PolledImage.h"

#include <utility>

#include "watch/DownloadImage.h"

namespace tarvik {

PolledImage::Outcome PolledImage::fetch(std::string_view url, uint32_t imageSize) {
    Outcome outcome;
    lastTransferBytes_ = 0;
    if (imageSize == 0) return outcome;
    const bool keptMatches = !kept_.empty() && kept_.size() == imageSize && keptUrl_ == url;
    if (!keptMatches) {
        etag_.clear();
        lastModified_.clear();
    }
    scratch_.assign(imageSize, 0);
    const platform::InternetResult result =
        DownloadImageIfChanged(url, imageSize, scratch_.data(), etag_, lastModified_);
    lastTransferBytes_ = result.bodyBytesReceived;

    if (result.status == platform::InternetStatus::NotModified && keptMatches) {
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
        etag_ = result.etag;
        lastModified_ = result.lastModified;
    }
    return outcome;
}

}  // namespace tarvik
