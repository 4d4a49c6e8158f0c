/*
 * Fetches a URL into a caller's buffer through the platform Internet client, naming the watch's
 * agent and capping the bytes read.
 */
#include "watch/DownloadImage.h"

namespace tarvik {

uint32_t downloadImage(std::string_view url, uint32_t maxBytes, uint8_t* destination) {
    platform::InternetRequest request;
    request.url = url;
    request.agent = kInternetAgent;
    request.destination = destination;
    request.maxBytes = maxBytes;
    const platform::InternetResult result = platform::InternetReadUrl(request);
    // Any status but Delivered returns 0.
    if (result.status != platform::InternetStatus::Delivered) return 0;
    return static_cast<uint32_t>(result.bytesDelivered);
}

}  // namespace tarvik
