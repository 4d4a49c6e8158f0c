#pragma once
// The model's texts are UTF-8; the W functions take UTF-16.

#include <string>
#include <string_view>

namespace platform {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The UTF-16 offset of a byte offset into a UTF-8 text (clamped to the text).
int Utf16Offset(std::string_view utf8, int byteOffset);

}  // namespace platform
