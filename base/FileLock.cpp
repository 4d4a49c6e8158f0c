/*
 * Takes a POSIX flock on a lock file for as long as the object lives, opening or creating the file
 * first and blocking until the lock is granted.
 */
#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace base {

int OpenLockFile(const std::string& path) {
    // O_CLOEXEC closes the descriptor, and so drops its hold on the lock, in any program this
    // process executes.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

FileLock::FileLock(const std::string& path, Mode mode) {
    fd_ = OpenLockFile(path);
    if (fd_ < 0) return;
    int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    int result;
    // A signal that interrupts the wait makes it retry. Any other failure leaves locked() false,
    // and the descriptor stays open until destruction.
    do {
        result = ::flock(fd_, operation);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace base
