/*
 * Converts text between the model's UTF-8 and the UTF-16 that the W functions take. Each
 * conversion first asks the system how long the result will be, then fills a string of exactly
 * that length.
 */
#include "faces/win32ui/Win32Text.h"

#include <windows.h>

#include <algorithm>

namespace platform {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The input length is capped so that it fits the int count the system call takes.
    int size = static_cast<int>(std::min<size_t>(utf8.size(), INT_MAX / 2));
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    int size = static_cast<int>(std::min<size_t>(utf16.size(), INT_MAX / 4));
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

int Utf16Offset(std::string_view utf8, int byteOffset) {
    // A negative offset counts as 0 and one past the end as the text's length; byte 3 of "aé!" (é
    // is two bytes) keeps "aé", which is 2 UTF-16 units.
    size_t end = std::min(utf8.size(), static_cast<size_t>(std::max(byteOffset, 0)));
    return static_cast<int>(Wide(utf8.substr(0, end)).size());
}

}  // namespace platform
