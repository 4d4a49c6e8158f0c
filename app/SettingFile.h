#pragma once
// The setting file "setting.txt": items between '#'s, comments between ';'s.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/UpdateOptions.h"

namespace tarvik {

inline constexpr std::string_view kSettingFileName = "setting.txt";
// The reader looks at no more than the first this many bytes of the file.
inline constexpr size_t kSettingFileBytes = 65536;
// Longest item that can apply; a longer one fits no rule.
inline constexpr size_t kSettingItemChars = 99;

// Reads "setting.txt" from the current directory and applies its items to
// process.options. A missing or unreadable file changes nothing. Items that
// are not applied are named on standard error and kept in
// process.ignoredSettingItems for "Program Status".
void readSettingFile();

// Applies the items found in data to options, in order. Items that fit no
// rule clear ftpFileGiven. An item or comment still open at the end of the
// data is ignored. An item without '=' is its own key with an empty value.
// Items longer than kSettingItemChars, and FTPSERVER or FTPFILE values that do
// not fit their kFtpTextChars buffer (or hold a zero byte), fit no rule.
// IMAGEKEY=<64 hexadecimal digits> names the key images must be signed with;
// any other IMAGEKEY item (an over-long one too) asks for signatures that no
// key can verify.
// Each item that was not applied (it fits no rule or is ignored) is added to
// ignoredItems when given, as SettingItemText shows it.
void ApplySettingData(std::span<const uint8_t> data, UpdateOptions& options,
                      std::vector<std::string>* ignoredItems = nullptr);

// An item as a line can show it: between its '#'s, bytes other than printable
// ASCII as "\xNN", cut after kShownItemChars characters with "...".
inline constexpr size_t kShownItemChars = 60;
std::string SettingItemText(std::string_view item);

}  // namespace tarvik
