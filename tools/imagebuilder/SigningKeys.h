#pragma once
// What signing needs from the system: random bytes, wiping secrets, a file
// only its owner reads. The keys and signatures themselves (ImageSigning.h:
// SigningKeyFromSeed, SignBytes) come from SigningKeys.cpp on libsodium; the
// private file from posix/ or win32/PrivateFile.cpp.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tarvik::imagebuilder {

// A new random key seed; false when the library cannot start.
bool RandomSeed(std::array<uint8_t, 32>& seed);

// Overwrites a secret so that no copy stays in memory.
void WipeSecret(std::span<uint8_t> bytes);

enum class NewFileResult { Written, Exists, Failed };
// Creates path (never over an existing file), readable by its owner only,
// holding text; a file that could not be written whole is removed.
NewFileResult WriteNewPrivateFile(const std::string& path, const std::string& text);

}  // namespace tarvik::imagebuilder
