#pragma once
// An advisory lock on a lock file (flock), held for as long as the object
// lives. Separate objects exclude each other, within a process as well as
// across processes; the kernel drops the lock of a process that dies.

#include <string>

namespace base {

class FileLock {
  public:
    enum class Mode { Shared, Exclusive };

    // Creates the lock file when needed and waits for the lock.
    FileLock(const std::string& path, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return locked_; }

  private:
    int fd_ = -1;
    bool locked_ = false;
};

// Opens (creating) a lock file for reading and writing; -1 on failure.
int OpenLockFile(const std::string& path);

}  // namespace base
