/*
 * Checks a detached signature over an image file's bytes with the key from the options, leaving
 * the cryptography to platform::VerifySignature.
 */
#include "image/ImageSignature.h"

#include "os/Signature.h"

namespace tarvik {

static_assert(kImageKeyBytes == platform::kSignaturePublicKeyBytes);
static_assert(kImageSignatureBytes == platform::kSignatureBytes);

bool ImageSignatureRequired(const UpdateOptions& options) { return options.imageKeyGiven != 0; }

bool ImageSignatureAccepted(const UpdateOptions& options, std::span<const uint8_t> fileBytes,
                            std::span<const uint8_t> signature) {
    // The size test comes first because first<kSignatureBytes>() needs that many bytes; a key that
    // was given but is malformed refuses every signature.
    if (!options.imageKeyValid || signature.size() != kImageSignatureBytes) return false;
    return platform::VerifySignature(
        std::span<const uint8_t, platform::kSignaturePublicKeyBytes>(options.imageKey), fileBytes,
        signature.first<platform::kSignatureBytes>());
}

}  // namespace tarvik
