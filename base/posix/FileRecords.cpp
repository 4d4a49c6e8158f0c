#include "base/FileRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/Files.h"

namespace base {

bool AppendLineToFile(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        ::close(fd);
        return false;
    }
    // A line cut by an earlier failure is ended first, so that this one stands
    // on its own.
    char last = '\n';
    const bool cut =
        before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n';
    const std::string line = (cut ? "\n" : "") + text;
    const bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(line.data()), line.size()) &&
                    ::fsync(fd) == 0;
    // A line that did not fit (a full disk) is taken back whole.
    if (!ok && ::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
    return ::close(fd) == 0 && ok;
}

NewFileResult WriteNewFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                                     uint32_t mode) {
    static std::atomic<unsigned> counter{0};
    if (::access(path.c_str(), F_OK) == 0) return NewFileResult::Exists;
    // The complete file is put in place by a hard link, which fails rather
    // than replace a file that appeared meanwhile.
    const std::string temp =
        path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    if (!WriteFileAtomically(temp, data, size)) return NewFileResult::Failed;
    if (::chmod(temp.c_str(), static_cast<mode_t>(mode & 07777)) != 0) {
        ::unlink(temp.c_str());
        return NewFileResult::Failed;
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return NewFileResult::Written;
    return linkError == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
}

}  // namespace base
