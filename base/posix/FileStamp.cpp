/*
 * Fills a FileStamp from stat, which follows links: device, inode, size and modification and
 * change times in nanoseconds since 1970. A path that cannot be stat'ed yields a default stamp.
 */
#include "base/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace base {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;

int64_t Nanoseconds(const struct timespec& time) {
    // Example: tv_sec 2 and tv_nsec 5 give 2000000005.
    return int64_t(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = uint64_t(info.st_size);
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    return stamp;
}

// The coarse realtime clock is only as fine as the kernel tick, but shares the epoch of the file
// times above.
int64_t FileClockNowNs() {
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return Nanoseconds(now);
}

}  // namespace base
