#pragma once
// Signed release metadata: with an image key, an image from outside the
// program's own file is accepted only through the manifest published beside
// it (<image>.manifest) and that manifest's detached signature
// (<image>.manifest.sig, 64 raw bytes) made with the same key. The manifest
// must name the image file's size and SHA-256, the ROM's model ID, a sequence
// not lower than the last one programmed here, and an expiry still ahead.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/ReleaseManifest.h"
#include "core/UpdateOptions.h"

namespace tarvik {

inline constexpr std::string_view kManifestSignatureSuffix = ".manifest.sig";

enum class ReleaseRefusal {
    None,
    BadSignature,  // no valid key, or the signature does not verify over the manifest
    Malformed,     // not a well-formed manifest
    OtherSize,     // the size differs from the image file's
    OtherImage,    // the SHA-256 differs from the image file's
    OtherModel,    // another model ID than the ROM's
    Replayed,      // sequence lower than the last accepted
    NoSequence,    // the last accepted sequence cannot be read
    Expired,       // the clock has reached the expiry
};

struct ReleaseFacts {
    std::string_view romModelId;
    std::optional<uint32_t> lastSequence;  // nothing: unknown, nothing is accepted
    uint64_t nowSeconds = 0;
};

// Checks manifestText, its signature and the image file's bytes in that order.
// Sets manifest once the signed text is a well-formed manifest, whatever is
// refused after that (its expiry is then known).
ReleaseRefusal CheckSignedRelease(const UpdateOptions& options,
                                  std::span<const uint8_t> manifestText,
                                  std::span<const uint8_t> manifestSignature,
                                  std::span<const uint8_t> fileBytes, const ReleaseFacts& facts,
                                  ReleaseManifest& manifest);

// The facts of this notebook: the ROM's model ID, the sequence in the
// registry, the clock's wall time.
ReleaseFacts CurrentReleaseFacts();

// The "BIOS Check" box text of a refusal.
const char* ReleaseRefusalText(ReleaseRefusal refusal);

// Refusals before the manifest is read.
inline constexpr char kSignatureFileMissingText[] = "Signature file not found !";
inline constexpr char kSignatureErrorText[] = "Signature check error !";
inline constexpr char kManifestMissingText[] = "Release manifest not found !";

}  // namespace tarvik
