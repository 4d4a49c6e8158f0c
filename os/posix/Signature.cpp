// Ed25519 and SHA-256 on libsodium. Only this file includes it in the program.

#include "os/Signature.h"

#include <sodium.h>

#include <mutex>

namespace platform {

namespace {

// sodium_init runs once per process, even when several first calls race. Its outcome is cached, so
// after a failed start every later call returns false.
bool LibraryReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

}  // namespace

bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey,
                     std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature) {
    // The static_asserts tie the header's fixed sizes to libsodium's at compile time, so the spans
    // can be passed straight through.
    static_assert(kSignaturePublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
    static_assert(kSignatureBytes == crypto_sign_BYTES);
    if (!LibraryReady()) return false;
    // crypto_sign_verify_detached returns 0 only when the signature is valid for this message and
    // key.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       publicKey.data()) == 0;
}

bool Sha256(std::span<const uint8_t> bytes, std::array<uint8_t, kSha256Bytes>& digest) {
    static_assert(kSha256Bytes == crypto_hash_sha256_BYTES);
    if (!LibraryReady()) return false;
    return crypto_hash_sha256(digest.data(), bytes.data(), bytes.size()) == 0;
}

}  // namespace platform
