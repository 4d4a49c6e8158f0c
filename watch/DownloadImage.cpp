#include "watch/DownloadImage.h"

namespace tarvik {

platform::InternetResult DownloadImageIfChanged(std::string_view url, uint32_t maxBytes,
                                                uint8_t* destination, std::string_view etag,
                                                std::string_view lastModified) {
    platform::InternetRequest request;
    request.url = url;
    request.agent = kInternetAgent;
    request.destination = destination;
    request.maxBytes = maxBytes;
    request.ifNoneMatch = etag;
    request.ifModifiedSince = lastModified;
    return platform::InternetReadUrl(request);
}

uint32_t downloadImage(std::string_view url, uint32_t maxBytes, uint8_t* destination) {
    const platform::InternetResult result =
        DownloadImageIfChanged(url, maxBytes, destination, {}, {});
    if (result.status != platform::InternetStatus::Delivered) return 0;
    return static_cast<uint32_t>(result.bytesDelivered);
}

}  // namespace tarvik
