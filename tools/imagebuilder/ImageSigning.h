#pragma once
// Ed25519 keys and detached signatures of image files, for tarvik-image's
// keygen and sign and for the tests. The secret key file holds the key's
// 32-byte seed as 64 hexadecimal digits and a line break; a signature file
// <image>.sig holds the 64 raw bytes of the signature over the image file.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvik::imagebuilder {

struct SigningKey {
    std::array<uint8_t, 32> seed{};
    std::array<uint8_t, 32> publicKey{};
};

// A new random key; nothing when the library cannot start.
std::optional<SigningKey> MakeSigningKey();
// The key of a seed.
std::optional<SigningKey> SigningKeyFromSeed(std::span<const uint8_t, 32> seed);
std::array<uint8_t, 64> SignBytes(const SigningKey& key, std::span<const uint8_t> bytes);

// Lower-case hexadecimal digits of bytes.
std::string HexText(std::span<const uint8_t> bytes);

// keygen: writes a new secret key file (never over an existing file, readable
// by its owner only) and sets publicKeyHex. False with a message in error.
bool WriteNewSecretKey(const std::string& path, std::string& publicKeyHex, std::string& error);
// sign: reads the secret key file and writes imagePath + ".sig".
bool SignImageFile(const std::string& secretKeyPath, const std::string& imagePath,
                   std::string& error);

}  // namespace tarvik::imagebuilder
