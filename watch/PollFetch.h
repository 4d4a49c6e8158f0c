#pragma once
// What one poll fetches, on the transfer's thread: the image and, when the
// options name an image key, its detached signature, both under one time limit.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/UpdateOptions.h"
#include "watch/PolledImage.h"

namespace tarvik {

struct PollFetchResult {
    PolledImage::Outcome image;
    // True when no signature is asked for, or the one at the image URL +
    // ".sig" verifies over the image's bytes with the options' key.
    bool signatureAccepted = false;
};

// Fetches url into polled (imageSize bytes) and checks its signature as the
// options ask. abort stops it; the whole of it takes at most limitMs.
PollFetchResult FetchPolledImage(PolledImage& polled, std::string_view url, uint32_t imageSize,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t limitMs);

}  // namespace tarvik
