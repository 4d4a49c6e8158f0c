/*
 * Takes an advisory flock, shared or exclusive, on a file opened (created when absent) at path,
 * and holds it until the destructor closes the descriptor.
 */
#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace base {

int OpenLockFile(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

FileLock::FileLock(const std::string& path, Mode mode) {
    const int fd = OpenLockFile(path);
    handle_ = fd;
    // When opening fails handle_ keeps the negative result, so the destructor closes nothing.
    if (fd < 0) return;
    int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    int result;
    // flock blocks until granted; a signal interrupting the wait only retries it.
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
}

FileLock::~FileLock() {
    if (handle_ >= 0) ::close(int(handle_));  // closing the descriptor releases the lock
}

}  // namespace base
