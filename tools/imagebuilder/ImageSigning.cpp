#include "tools/imagebuilder/ImageSigning.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "image/ManifestText.h"
#include "platform/Signature.h"

namespace tarvik::imagebuilder {

namespace {

bool LibraryReady() { return sodium_init() >= 0; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadSeed(const std::string& path, std::array<uint8_t, 32>& seed, std::string& error) {
    std::ifstream in(path);
    std::string text;
    if (!in || !std::getline(in, text)) {
        error = "cannot read the secret key file " + path;
        return false;
    }
    if (text.size() != 64) {
        error = path + " does not hold 64 hexadecimal digits";
        return false;
    }
    for (size_t i = 0; i < seed.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            error = path + " does not hold 64 hexadecimal digits";
            return false;
        }
        seed[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) error = "cannot write " + path;
    return static_cast<bool>(out);
}

std::span<const uint8_t> TextBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<SigningKey> SigningKeyFromSeed(std::span<const uint8_t, 32> seed) {
    if (!LibraryReady()) return std::nullopt;
    SigningKey key;
    std::copy(seed.begin(), seed.end(), key.seed.begin());
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(key.publicKey.data(), secret, key.seed.data());
    sodium_memzero(secret, sizeof secret);
    return key;
}

std::optional<SigningKey> MakeSigningKey() {
    if (!LibraryReady()) return std::nullopt;
    std::array<uint8_t, 32> seed;
    randombytes_buf(seed.data(), seed.size());
    std::optional<SigningKey> key = SigningKeyFromSeed(seed);
    sodium_memzero(seed.data(), seed.size());
    return key;
}

std::array<uint8_t, 64> SignBytes(const SigningKey& key, std::span<const uint8_t> bytes) {
    std::array<uint8_t, 64> signature{};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    if (!LibraryReady()) return signature;
    crypto_sign_seed_keypair(publicKey, secret, key.seed.data());
    crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(), secret);
    sodium_memzero(secret, sizeof secret);
    return signature;
}

std::string HexText(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

bool WriteNewSecretKey(const std::string& path, std::string& publicKeyHex, std::string& error) {
    const std::optional<SigningKey> key = MakeSigningKey();
    if (!key) {
        error = "the cryptographic library cannot start";
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        error = "cannot create " + path + " (an existing key is never overwritten)";
        return false;
    }
    const std::string text = HexText(key->seed) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(path.c_str());
        error = "cannot write " + path;
        return false;
    }
    publicKeyHex = HexText(key->publicKey);
    return true;
}

std::optional<std::string> ReleaseManifestFor(std::span<const uint8_t> fileBytes,
                                              const ReleaseChoice& choice, uint64_t nowSeconds) {
    if (fileBytes.size() > UINT32_MAX) return std::nullopt;
    // The scan reads the image in place; it changes nothing.
    std::vector<uint8_t> bytes(fileBytes.begin(), fileBytes.end());
    const ImageSpan span = LocateImage(bytes.data(), bytes.size());
    BiosImageInfo image;
    image.data = bytes.data() + span.offset;
    image.length = static_cast<uint32_t>(span.length);
    ScanBiosImage(image);

    ReleaseManifest manifest;
    const std::string_view model(image.modelId);
    const size_t versionChars = std::min(image.version.size(), kManifestVersionChars);
    const size_t dateChars = std::min(image.releaseDate.size(), sizeof manifest.releaseDate - 1);
    std::copy(model.begin(), model.end(), manifest.model);
    std::copy_n(image.version.begin(), versionChars, manifest.version);
    std::copy_n(image.releaseDate.begin(), dateChars, manifest.releaseDate);
    manifest.size = static_cast<uint32_t>(fileBytes.size());
    if (!platform::Sha256(fileBytes, manifest.sha256)) return std::nullopt;
    manifest.sequence = choice.sequence.value_or(static_cast<uint32_t>(nowSeconds));
    manifest.expires = nowSeconds + uint64_t{choice.validDays} * 86400;
    // A field that was cut or is out of form does not read back as written.
    const std::string text = ManifestText(manifest);
    const std::optional<ReleaseManifest> back = ParseManifestText(TextBytes(text));
    if (!back || image.version.size() != versionChars || image.releaseDate.size() != dateChars) {
        return std::nullopt;
    }
    return text;
}

bool SignImageFile(const std::string& secretKeyPath, const std::string& imagePath,
                   const ReleaseChoice& choice, std::string& error) {
    std::array<uint8_t, 32> seed;
    if (!ReadSeed(secretKeyPath, seed, error)) return false;
    const std::optional<SigningKey> key = SigningKeyFromSeed(seed);
    sodium_memzero(seed.data(), seed.size());
    if (!key) {
        error = "the cryptographic library cannot start";
        return false;
    }
    std::ifstream in(imagePath, std::ios::binary);
    if (!in) {
        error = "cannot read " + imagePath;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const uint64_t now =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    const std::optional<std::string> manifest = ReleaseManifestFor(bytes, choice, now);
    if (!manifest) {
        error = imagePath +
                " has no model ID, version and MM/DD/YY release date a release manifest can state";
        return false;
    }
    const std::string manifestPath = imagePath + std::string(kManifestSuffix);
    return WriteFile(imagePath + ".sig", SignBytes(*key, bytes), error) &&
           WriteFile(manifestPath, TextBytes(*manifest), error) &&
           WriteFile(manifestPath + ".sig", SignBytes(*key, TextBytes(*manifest)), error);
}

}  // namespace tarvik::imagebuilder
