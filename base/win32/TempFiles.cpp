#include "base/TempFiles.h"

#include <windows.h>

namespace base {

namespace {

// A writer holds its temporary open from its creation; one younger than this
// may still be between its close and its rename.
constexpr ULONGLONG kFreshIntervals = 2ULL * 10000000ULL;  // 2 s in 100-ns units

ULONGLONG Intervals(const FILETIME& time) {
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

// A regular file that its writer no longer holds open is stale: deleting fails
// with a sharing violation while the writer lives.
void RemoveTemporaryIfStale(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    if (Intervals(info.ftLastWriteTime) + kFreshIntervals >= Intervals(now)) return;
    ::DeleteFileA(path.c_str());
}

}  // namespace base
