#pragma once
// Signed images: with an IMAGEKEY in the setting file, every image that comes
// from outside the program's own file must carry a detached Ed25519 signature
// over its file's bytes, kept beside it under the file's name + ".sig".

#include <cstdint>
#include <span>
#include <string_view>

#include "core/UpdateOptions.h"

namespace tarvik {

inline constexpr std::string_view kSignatureSuffix = ".sig";
// A signature file holds exactly this many raw bytes.
inline constexpr size_t kImageSignatureBytes = 64;

// Whether images must be signed: an IMAGEKEY item was given, well-formed or not.
bool ImageSignatureRequired(const UpdateOptions& options);

// True when signature is exactly the options' key's signature over fileBytes.
// Without a valid key nothing is accepted.
bool ImageSignatureAccepted(const UpdateOptions& options, std::span<const uint8_t> fileBytes,
                            std::span<const uint8_t> signature);

}  // namespace tarvik
