#include "base/FileLock.h"

#include <windows.h>

namespace base {

FileLock::FileLock(const std::string& path, Mode mode) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<intptr_t>(file);
    // The first byte stands for the whole file; each handle locks on its own.
    OVERLAPPED at = {};
    const DWORD flags = mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    locked_ = ::LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

FileLock::~FileLock() {
    // Closing the handle releases the lock.
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace base
