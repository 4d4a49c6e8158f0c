/*
 * The POSIX backend of the file primitives: complete writes, entry kinds, a writability check,
 * bounded reading of regular files, and atomic replacement. A replacement is written into a locked
 * temporary named by TemporaryPattern beside the target, flushed, renamed over the target, and
 * then the directory is synced. A temporary left behind by a failed step is unlinked at once.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/TempFiles.h"

namespace base {

namespace fs = std::filesystem;

// Short writes are continued from where they stopped and EINTR is retried; any other error returns
// false with part of the data possibly written. Zero size returns true without writing.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// lstat first, so only a path with no entry at all is Missing; a link whose target cannot be
// stat'ed counts as Other, and a link to a regular file counts as File because stat overwrites
// info.
EntryKind KindOfEntry(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return EntryKind::Missing;
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) return EntryKind::Other;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Creating entries needs both write and search permission on the directory.
bool DirectoryWritable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

namespace {

// Examples: "a/b/c" gives "a/b", "/x" gives "/", "x" gives ".".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a completed rename survive a crash of the machine.

void SyncDirectory(const std::string& dir) {
    // Failing to open or sync is ignored, since the rename has already happened.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Only a regular file is opened: a FIFO, device or directory where a file is
// expected counts as a file that cannot be opened, and opening never blocks.
FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out) {
    out.clear();
    if (path.empty()) return FileReadResult::NotOpened;
    // O_NONBLOCK keeps opening a FIFO without a writer from hanging; it is cleared once the file
    // is known to be regular, so reads then block normally.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileReadResult::NotOpened;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileReadResult::NotOpened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    constexpr size_t kChunk = 64 * 1024;
    bool failed = false;
    // Reads in chunks of at most 64 KiB, growing out before each read and shrinking it to what
    // arrived. Example: maxBytes 100000 asks for 65536, then 34464. End of file or an error stops
    // early; EINTR restores the size and retries.
    while (out.size() < maxBytes) {
        size_t want = std::min(kChunk, maxBytes - out.size());
        size_t have = out.size();
        out.resize(have + want);
        ssize_t got = ::read(fd, out.data() + have, want);
        if (got < 0 && errno == EINTR) {
            out.resize(have);
            continue;
        }
        out.resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got < 0) failed = true;
        if (got <= 0) break;
    }
    ::close(fd);
    // On NotRead, out keeps the bytes read before the failure.
    return failed ? FileReadResult::NotRead : FileReadResult::Read;
}

FileWriteResult WriteFileAtomicallyKeeping(const std::string& path, const uint8_t* data,
                                           size_t size, const FileKeep* keep) {
    // Null data is accepted only with zero size.
    if (path.empty() || (size > 0 && !data)) return FileWriteResult::NotCreated;
    std::string temp = TemporaryPattern(path);
    // mkstemp replaces the XXXXXX in temp with the name it created.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return FileWriteResult::NotCreated;
    // The lock marks the temporary as alive until it is renamed or removed.
    ::flock(fd, LOCK_EX | LOCK_NB);
    auto fail = [&](FileWriteResult result) {
        ::unlink(temp.c_str());
        ::close(fd);
        return result;
    };
    // Mode comes from keep when given, else from the existing target, else 0644; fchmod below is
    // needed either way, since mkstemp creates the file as 0600.
    struct stat existing;
    mode_t mode = 0644;
    if (keep) {
        mode = static_cast<mode_t>(keep->mode & 07777);
    } else if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    if (keep) {
        struct stat own;
        // Owner and group are changed only when they differ, so a caller that already owns the
        // file never needs fchown rights.
        if (::fstat(fd, &own) != 0) return fail(FileWriteResult::NotCreated);
        if ((own.st_uid != keep->uid || own.st_gid != keep->gid) &&
            ::fchown(fd, keep->uid, keep->gid) != 0) {
            return fail(FileWriteResult::NotCreated);
        }
    }
    if (::fchmod(fd, mode) != 0) return fail(FileWriteResult::NotCreated);
    // Data reaches the disk before the rename, so after a crash the target is never a name for
    // incomplete data.
    if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) return fail(FileWriteResult::NotWritten);
    // rename replaces the target in one step; on failure fail() unlinks the temporary.
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(FileWriteResult::NotCreated);
    ::close(fd);
    SyncDirectory(DirectoryOf(path));
    return FileWriteResult::Written;
}

}  // namespace base
