#pragma once
// BIOS passwords are kept as PC set-1 scan codes of the keys typed: letters
// and digits only, case not distinguished.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

inline constexpr size_t kMaxPasswordKeys = 8;

// The scan codes of a text of letters and digits; nothing for any other text.
std::optional<std::vector<uint8_t>> PasswordScanCodes(const std::string& text);
// The text (upper-case letters, digits) of scan codes; nothing when one of
// them is not the code of a letter or digit key.
std::optional<std::string> PasswordText(const std::vector<uint8_t>& scanCodes);

}  // namespace machine
