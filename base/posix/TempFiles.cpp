#include "base/TempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace base {

namespace {

// A writer locks its temporary right after creating it; a temporary younger
// than this may still be between the two steps.
constexpr time_t kFreshSeconds = 2;

}  // namespace

// A regular file whose lock nobody holds is stale.
void RemoveTemporaryIfStale(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_mtime + kFreshSeconds < ::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name (not renamed meanwhile)?
        struct stat now;
        if (::lstat(path.c_str(), &now) == 0 && now.st_ino == info.st_ino &&
            now.st_dev == info.st_dev) {
            ::unlink(path.c_str());
        }
    }
    ::close(fd);
}

}  // namespace base
