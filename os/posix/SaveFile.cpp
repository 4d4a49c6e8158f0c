#include "os/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "base/Files.h"
#include "base/TempFiles.h"
#include "os/FileNameCase.h"

namespace platform {

namespace fs = std::filesystem;
using base::WriteAll;

namespace {

// The last name of a chain of symbolic links (relative targets count from the
// link's folder); path itself when it is no link. Empty for a loop.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        fs::path target = fs::read_symlink(path, error);
        if (error) return std::string();
        path = target.is_absolute() ? target.string()
                                    : (fs::path(path).parent_path() / target).string();
    }
    return std::string();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The in-place write: open the existing entry for writing (never blocking),
// truncate a regular file, write every byte.
FileWriteResult WriteInPlace(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FileWriteResult::NotCreated;
    struct stat info;
    if (::fstat(fd, &info) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        ::close(fd);
        return FileWriteResult::NotCreated;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return FileWriteResult::NotCreated;
    }
    bool ok = WriteAll(fd, data, size);
    if (ok && S_ISREG(info.st_mode)) ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok ? FileWriteResult::Written : FileWriteResult::NotWritten;
}

// A file marked read-only (no write permission for anyone) refuses a write as
// the system the program was written for does, whoever asks.
bool MayWrite(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

FileWriteResult SaveFileReporting(const std::string& name, const uint8_t* data, size_t size) {
    if (name.empty() || (size > 0 && !data)) return FileWriteResult::NotCreated;
    const std::string target = FollowLinks(FindNameIgnoringCase(name));
    if (target.empty()) return FileWriteResult::NotCreated;
    base::RemoveStaleTemporariesOf(target);

    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) return FileWriteResult::NotCreated;
        return WriteFileAtomicallyReporting(target, data, size);
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return WriteInPlace(target, data, size);
    if (!S_ISREG(info.st_mode) || !MayWrite(target, info)) return FileWriteResult::NotCreated;
    if (info.st_nlink > 1) return WriteInPlace(target, data, size);

    // No temporary can be made in the folder, or the replacement could not be
    // given the file's owner: the in-place write still reaches the file.
    const bool folderWritable = ::access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
    const bool ownerKept = info.st_uid == ::geteuid() || ::geteuid() == 0;
    if (!folderWritable || !ownerKept) return WriteInPlace(target, data, size);
    const FileKeep keep{static_cast<uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
    return WriteFileAtomicallyKeeping(target, data, size, &keep);
}

}  // namespace platform
