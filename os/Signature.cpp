// Ed25519 and SHA-256 on libsodium (both builds). Only this file includes it in the program.
//
// Verification and hashing keep no state and pick no implementation at run
// time, so they need no sodium_init(): calling it would link in every
// implementation the library chooses between at start (143 KB more in the
// Windows program, which must stay small enough to carry a BIOS image).

#include "os/Signature.h"

#include <sodium.h>

namespace platform {

bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey,
                     std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature) {
    static_assert(kSignaturePublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
    static_assert(kSignatureBytes == crypto_sign_BYTES);
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       publicKey.data()) == 0;
}

bool Sha256(std::span<const uint8_t> bytes, std::array<uint8_t, kSha256Bytes>& digest) {
    static_assert(kSha256Bytes == crypto_hash_sha256_BYTES);
    return crypto_hash_sha256(digest.data(), bytes.data(), bytes.size()) == 0;
}

}  // namespace platform
