#pragma once
// Ed25519 signatures and SHA-256 digests through the system's cryptographic
// library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

inline constexpr size_t kSignaturePublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;
inline constexpr size_t kSha256Bytes = 32;

// True when signature is publicKey's detached Ed25519 signature over message.
bool VerifySignature(std::span<const uint8_t, kSignaturePublicKeyBytes> publicKey,
                     std::span<const uint8_t> message,
                     std::span<const uint8_t, kSignatureBytes> signature);

// The SHA-256 digest of bytes; false when the library cannot start.
bool Sha256(std::span<const uint8_t> bytes, std::array<uint8_t, kSha256Bytes>& digest);

}  // namespace platform
