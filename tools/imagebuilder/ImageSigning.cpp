/*
 * Creates Ed25519 signing keys and signs image files. keygen derives a key from a random seed and
 * stores the seed as one line of hexadecimal digits. sign reads that line back, derives the same
 * key and wipes the seed copy. It then writes a detached signature of the whole image file, a
 * release manifest built from fields scanned in the image, and a signature of that manifest's
 * text.
 */
#include "tools/imagebuilder/ImageSigning.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/ImageFile.h"
#include "image/ImageScan.h"
#include "image/ManifestText.h"
#include "os/Signature.h"
#include "tools/imagebuilder/SigningKeys.h"

namespace tarvik::imagebuilder {

namespace {

// Gives the value of one hexadecimal digit in either case, and -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the first line counts, and it must be exactly 64 digits; each pair gives one byte, high
// digit first, so "a0" becomes 160. A line ending in a carriage return has 65 characters and is
// refused.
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

// The stream state is checked after close, so a failed open, write or close is reported; error is
// set only then.
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) error = "cannot write " + path;
    return static_cast<bool>(out);
}

// A view of the string's bytes, valid only while that string lives unchanged.
std::span<const uint8_t> TextBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<SigningKey> MakeSigningKey() {
    std::array<uint8_t, 32> seed;
    if (!RandomSeed(seed)) return std::nullopt;
    std::optional<SigningKey> key = SigningKeyFromSeed(seed);
    // The seed is wiped whether or not a key came from it; the returned key still holds its own
    // copy.
    WipeSecret(seed);
    return key;
}

std::string HexText(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        // High nibble first: 0xA7 gives "a7", and no bytes give an empty string.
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
    // Seed digits and a line break, the one-line form ReadSeed expects; publicKeyHex is set only
    // after this write succeeds.
    switch (WriteNewPrivateFile(path, HexText(key->seed) + "\n")) {
        case NewFileResult::Written:
            break;
        case NewFileResult::Exists:
            error = "cannot create " + path + " (an existing key is never overwritten)";
            return false;
        case NewFileResult::Failed:
            error = "cannot write " + path;
            return false;
    }
    publicKeyHex = HexText(key->publicKey);
    return true;
}

std::optional<std::string> ReleaseManifestFor(std::span<const uint8_t> fileBytes,
                                              const ReleaseChoice& choice, uint64_t nowSeconds) {
    // Refused above UINT32_MAX bytes because both the manifest size and the scanned length are
    // 32-bit.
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
    // Version and date are cut to what the manifest's fields hold, the date leaving one byte of
    // its array unused; the check further down rejects any cut.
    const size_t versionChars = std::min(image.version.size(), kManifestVersionChars);
    const size_t dateChars = std::min(image.releaseDate.size(), sizeof manifest.releaseDate - 1);
    std::copy(model.begin(), model.end(), manifest.model);
    std::copy_n(image.version.begin(), versionChars, manifest.version);
    std::copy_n(image.releaseDate.begin(), dateChars, manifest.releaseDate);
    manifest.size = static_cast<uint32_t>(fileBytes.size());
    if (!platform::Sha256(fileBytes, manifest.sha256)) return std::nullopt;
    // Without a chosen sequence, the signing time truncated to 32 bits is used.
    manifest.sequence = choice.sequence.value_or(static_cast<uint32_t>(nowSeconds));
    // Widened to 64 bits before multiplying; 30 days add 2592000 seconds.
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
    WipeSecret(seed);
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
    // The files are written in order, stopping at the first failure, which leaves error set; the
    // image signature covers every byte of the file read, not just the located image.
    return WriteFile(imagePath + ".sig", SignBytes(*key, bytes), error) &&
           WriteFile(manifestPath, TextBytes(*manifest), error) &&
           WriteFile(manifestPath + ".sig", SignBytes(*key, TextBytes(*manifest)), error);
}

}  // namespace tarvik::imagebuilder
