#pragma once
// A lock on a lock file (flock on POSIX, LockFileEx on Windows), held for as
// long as the object lives. Separate objects exclude each other, within a
// process as well as across processes; the kernel drops the lock of a process
// that dies.

#include <cstdint>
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
    intptr_t handle_ = -1;  // a descriptor, or a Windows handle
    bool locked_ = false;
};

// Opens (creating) a lock file for reading and writing; -1 on failure. A
// descriptor: the POSIX backend's named mutex locks it itself.
int OpenLockFile(const std::string& path);

}  // namespace base
