#pragma once
// Signed release metadata: what the site states about the image it serves,
// in a manifest signed with the image key.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

inline constexpr size_t kManifestVersionChars = 31;

struct ReleaseManifest {
    char model[3] = {};                            // the model ID, two characters
    char version[kManifestVersionChars + 1] = {};  // e.g. "V3.4"
    char releaseDate[9] = {};                      // MM/DD/YY
    uint32_t size = 0;                             // bytes of the image file
    std::array<uint8_t, 32> sha256{};              // digest of the image file
    uint32_t sequence = 0;                         // never lower than the last accepted
    uint64_t expires = 0;                          // Unix seconds; not accepted from then on
};

// The manifest newImage came in through; present is false for an image that
// needed none (no image key, or the program's own file).
struct NewImageRelease {
    bool present = false;
    ReleaseManifest manifest;
};

}  // namespace tarvik
