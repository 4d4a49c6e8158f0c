// Signature checks of the Windows build. Not implemented yet: no signature
// verifies and no digest is made, so a signed image is refused as unverified.
// The libgcrypt implementation takes this file's place.

#include "platform/Signature.h"

namespace platform {

bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes>, std::span<const uint8_t>,
                     std::span<const uint8_t, kSignatureBytes>) {
    return false;
}

bool Sha256(std::span<const uint8_t>, std::array<uint8_t, kSha256Bytes>&) { return false; }

}  // namespace platform
