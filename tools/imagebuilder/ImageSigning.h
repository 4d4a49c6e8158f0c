#pragma once
// Ed25519 keys and detached signatures of image files, for tarvik-image's
// keygen and sign and for the tests. The secret key file holds the key's
// 32-byte seed as 64 hexadecimal digits and a line break; a signature file
// <image>.sig holds the 64 raw bytes of the signature over the image file.
// sign also writes the release manifest <image>.manifest (image/ManifestText.h)
// and its signature <image>.manifest.sig.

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
struct ReleaseChoice {
    std::optional<uint32_t> sequence;  // none: the signing time in Unix seconds
    uint32_t validDays = 30;           // the manifest expires this long after signing
};

// The release manifest of an image file: model ID, version and release date
// scanned from the image in it, its size and SHA-256, the choice's sequence
// and expiry counted from nowSeconds. Nothing when the image's fields cannot
// go into a manifest (no model ID, a version too long, a release date not
// MM/DD/YY).
std::optional<std::string> ReleaseManifestFor(std::span<const uint8_t> fileBytes,
                                              const ReleaseChoice& choice, uint64_t nowSeconds);

// sign: reads the secret key file and writes imagePath + ".sig", the release
// manifest imagePath + ".manifest" and its signature imagePath + ".manifest.sig".
bool SignImageFile(const std::string& secretKeyPath, const std::string& imagePath,
                   const ReleaseChoice& choice, std::string& error);

}  // namespace tarvik::imagebuilder
