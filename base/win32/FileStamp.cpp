/*
 * Fills a FileStamp on Windows from a handle opened only for attributes: volume serial and file
 * index stand in for device and inode, and write and change times are converted to nanoseconds
 * since 1970 so they compare with the POSIX backend's values. An unopenable path or a failed query
 * yields a default stamp.
 */
#include "base/FileStamp.h"

#include <windows.h>

namespace base {

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000LL;

// Converts 100-ns ticks since 1601 to nanoseconds since 1970. Example: a value equal to
// kEpochDifference gives 0, and one tick later gives 100.
int64_t Nanoseconds(int64_t fileTime) { return (fileTime - kEpochDifference) * 100; }

int64_t Nanoseconds(const FILETIME& time) {
    // The two 32-bit halves join into one 100-ns count.
    return Nanoseconds(int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime));
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    // Backup semantics lets a directory be opened too, so it gets a stamp like a file.
    HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info = {};
    FILE_BASIC_INFO times = {};
    const bool ok = ::GetFileInformationByHandle(file, &info) &&
                    ::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
    ::CloseHandle(file);
    if (!ok) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNs = Nanoseconds(info.ftLastWriteTime);
    // ChangeTime is already a 64-bit count in FILETIME units, so it takes the same conversion.
    stamp.changedNs = Nanoseconds(times.ChangeTime.QuadPart);
    return stamp;
}

int64_t FileClockNowNs() {
    // The file system stamps writes with the system time of the last tick.
    FILETIME now = {};
    ::GetSystemTimeAsFileTime(&now);
    return Nanoseconds(now);
}

}  // namespace base
