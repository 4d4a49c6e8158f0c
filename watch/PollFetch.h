#pragma once
// What one poll fetches, on the transfer's thread: the image and, when the
// options name an image key, its detached signature and the release manifest
// with its signature, all under one time limit and over one connection.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/UpdateOptions.h"
#include "watch/PolledImage.h"

namespace tarvik {

inline constexpr char kImageKeyUnusableText[] = "IMAGEKEY is not usable: no image is accepted !";

struct PollFetchResult {
    PolledImage::Outcome image;
    // True when no signature is asked for, or the one at the image URL +
    // ".sig" verifies over the image's bytes with the options' key and the
    // release manifest and its signature came whole (they are checked on the
    // main thread, against this notebook).
    bool signatureAccepted = false;
    std::vector<uint8_t> manifest;           // <image URL>.manifest
    std::vector<uint8_t> manifestSignature;  // <image URL>.manifest.sig
    // The image or its signature could not be fetched: the watch backs off.
    bool failed = false;
    // Why the files the site serves were refused (a refusal's text), else
    // null: an unusable key, the image's signature missing or wrong, the
    // release manifest missing.
    const char* refusal = nullptr;
    int64_t retryAfterSeconds = -1;  // asked by a 429 or 503 answer; -1: none
};

// Fetches url into polled (imageSize bytes) and checks its signature as the
// options ask. abort stops it; the whole of it takes at most limitMs. An image
// key that is not well-formed accepts nothing, so nothing is downloaded (a
// refusal).
PollFetchResult FetchPolledImage(PolledImage& polled, std::string_view url, uint32_t imageSize,
                                 const UpdateOptions& options, const std::atomic<bool>& abort,
                                 uint32_t limitMs);

}  // namespace tarvik
