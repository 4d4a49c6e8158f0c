#pragma once
// SHA-256 digests as text: 64 hexadecimal digits, written in lower case.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

using Sha256Digest = std::array<uint8_t, 32>;

std::string DigestText(const Sha256Digest& digest);

// The digest that text writes (either case); false when it is not 64 hex digits.
bool ParseDigestText(std::string_view text, Sha256Digest& digest);

}  // namespace tarvik
