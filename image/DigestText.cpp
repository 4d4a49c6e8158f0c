/*
 * Converts SHA-256 digests to and from hexadecimal text, high nibble first.
 */
#include "image/DigestText.h"

namespace tarvik {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a character that is not a hex digit, which fails the parse.
    return -1;
}

}  // namespace

std::string DigestText(const Sha256Digest& digest) {
    std::string text;
    for (uint8_t b : digest) {
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 0x0F];
    }
    return text;
}

bool ParseDigestText(std::string_view text, Sha256Digest& digest) {
    if (text.size() != 2 * digest.size()) return false;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // For "3F", high 3 and low 15 give 63. A false return can leave the bytes before the bad
        // pair already written.
        digest[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace tarvik
