/*
 * Makes a new temporary beside a target on Windows, taking the prefix of the target's
 * TemporaryPattern and six hex digits of its own, and writes whole buffers to handles in chunks.
 */
#include "base/win32/TemporaryFile.h"

#include <atomic>
#include <cstdio>

#include "base/TempFiles.h"

namespace base {

HANDLE CreateTemporaryBeside(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string pattern = TemporaryPattern(target);
    // Example: for a pattern ending in "-XXXXXX", stem keeps everything up to and including the
    // dash.
    const size_t stem = pattern.size() - 6;  // the pattern ends in XXXXXX
    // A new name is tried only while the previous one already exists; any other error ends the
    // attempts, and after 100 collisions the search gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned mix = unsigned(::GetCurrentProcessId()) * 2654435761u ^
                             (counter.fetch_add(1) * 40503u) ^ unsigned(::GetTickCount());
        char suffix[8];
        // Only the low 24 bits are kept, printed as exactly six hex digits: 0x00ab12 gives
        // "00ab12".
        std::snprintf(suffix, sizeof suffix, "%06x", mix & 0xFFFFFFu);
        name = pattern.substr(0, stem) + suffix;
        HANDLE file =
            ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    name.clear();
    return INVALID_HANDLE_VALUE;
}

bool WriteAllTo(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        // Chunks of at most 1 GiB fit a DWORD; a write that reports zero bytes ends with false
        // rather than looping forever.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : DWORD(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace base
