#pragma once
// Telling whether a file changed without reading it: its identity, size and
// change times, and the coarse clock the file system takes those times from.

#include <cstdint>
#include <string>

namespace base {

struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (following a symbolic link); exists is false
// when there is nothing there.
FileStamp StampOf(const std::string& path);

// Now on the clock the file system stamps writes with, in nanoseconds.
int64_t FileClockNowNs();

// Whether a read that began at readAtNs of a file with this stamp may be kept
// until the stamp changes: only when the file last changed in an earlier tick
// of the file clock. A write within the tick of the read could leave the same
// stamp behind.
bool StampSettledBefore(const FileStamp& stamp, int64_t readAtNs);

}  // namespace base
