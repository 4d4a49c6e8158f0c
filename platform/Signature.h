#pragma once
// Ed25519 signatures through the system's cryptographic library.

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

inline constexpr size_t kSignaturePublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;

// True when signature is publicKey's detached Ed25519 signature over message.
bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey,
                     std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature);

}  // namespace platform
