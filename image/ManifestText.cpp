/*
 * Parses and writes the release manifest's text. ParseManifestText splits the bytes into lines and
 * matches the name before each line's first '=' against the seven known keys. It hands the rest of
 * the line to ReadValue, which checks the value's form and stores it. seen marks each key, so a
 * duplicate or a missing key refuses the manifest. ManifestText writes the keys in a fixed order,
 * which the parser accepts but does not require.
 */
#include "image/ManifestText.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "image/DigestText.h"

namespace tarvik {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters 0x20 to 0x7E only; from up to max of them, each at least min.
bool IsPrintable(std::string_view text, size_t min, size_t max) {
    if (text.size() < min || text.size() > max) return false;
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Decimal digits only (no sign, no blank), within max.
bool ParseDecimal(std::string_view text, uint64_t max, uint64_t& value) {
    // Twenty digits is the most a 64-bit value needs; from_chars still refuses
    // "99999999999999999999", which is above UINT64_MAX, and max bounds the rest.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// MM/DD/YY, as the image's release date reads.
bool IsReleaseDate(std::string_view text) {
    // Only the form is checked, with digits and slashes in place; the month and day ranges are
    // not.
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
        if (!IsDigit(text[i])) return false;
    }
    return true;
}

// out must hold text.size() + 1 bytes; ReadValue's length checks bound the size at 2 for model, 8
// for a release date and kManifestVersionChars for version.
void CopyText(std::string_view text, char* out) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

enum Key : unsigned { Model, Version, ReleaseDate, Size, Sha256, Sequence, Expires, KeyCount };
constexpr std::string_view kKeyNames[KeyCount] = {"model",  "version",  "release-date", "size",
                                                  "sha256", "sequence", "expires"};

// Reads one value into manifest; false when it is out of its form.
bool ReadValue(Key key, std::string_view value, ReleaseManifest& manifest) {
    uint64_t number = 0;
    switch (key) {
        case Model:
            if (!IsPrintable(value, 2, 2) || value.find(' ') != std::string_view::npos) {
                return false;
            }
            CopyText(value, manifest.model);
            return true;
        case Version:
            if (!IsPrintable(value, 1, kManifestVersionChars)) return false;
            CopyText(value, manifest.version);
            return true;
        case ReleaseDate:
            if (!IsReleaseDate(value)) return false;
            CopyText(value, manifest.releaseDate);
            return true;
        case Size:
            // A size of 0 is refused, while a sequence of 0 is accepted.
            if (!ParseDecimal(value, UINT32_MAX, number) || number == 0) return false;
            manifest.size = static_cast<uint32_t>(number);
            return true;
        case Sha256:
            return ParseDigestText(value, manifest.sha256);
        case Sequence:
            if (!ParseDecimal(value, UINT32_MAX, number)) return false;
            manifest.sequence = static_cast<uint32_t>(number);
            return true;
        case Expires:
            if (!ParseDecimal(value, UINT64_MAX, number)) return false;
            manifest.expires = number;
            return true;
        case KeyCount:
            break;
    }
    return false;
}

}  // namespace

std::optional<ReleaseManifest> ParseManifestText(std::span<const uint8_t> bytes) {
    // A final line feed is required, so every line, the last included, ends in one and the find
    // below always succeeds.
    if (bytes.empty() || bytes.size() > kManifestMaxBytes || bytes.back() != '\n') {
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ReleaseManifest manifest;
    bool seen[KeyCount] = {};
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);  // found: the text ends in a line feed
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        // A blank line, or any line without '=', refuses the manifest; a value may itself contain
        // further '=' signs.
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = line.substr(0, equals);
        unsigned key = 0;
        while (key < KeyCount && kKeyNames[key] != name) ++key;
        // An unknown name leaves key at KeyCount; a key already seen is a duplicate.
        if (key == KeyCount || seen[key]) return std::nullopt;
        seen[key] = true;
        if (!ReadValue(static_cast<Key>(key), line.substr(equals + 1), manifest)) {
            return std::nullopt;
        }
    }
    // Every key must appear; with one missing, the parse fails even when all the others were good.
    for (bool given : seen) {
        if (!given) return std::nullopt;
    }
    return manifest;
}

std::string ManifestText(const ReleaseManifest& manifest) {
    const std::string digest = DigestText(manifest.sha256);
    return "model=" + std::string(manifest.model) + "\nversion=" + manifest.version +
           "\nrelease-date=" + manifest.releaseDate + "\nsize=" + std::to_string(manifest.size) +
           "\nsha256=" + digest + "\nsequence=" + std::to_string(manifest.sequence) +
           "\nexpires=" + std::to_string(manifest.expires) + "\n";
}

}  // namespace tarvik
