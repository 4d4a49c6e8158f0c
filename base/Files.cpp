#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {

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

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a completed rename survive a crash of the machine.

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    if (last == '/' || last == '\\') return dir + name;
    return dir + "/" + name;
}

bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
    return ReadFilePrefixReporting(path, maxBytes, out) == FileReadResult::Read;
}

FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out) {
    out.clear();
    std::error_code error;
    if (fs::is_directory(path, error)) return FileReadResult::NotOpened;
    std::ifstream file(path, std::ios::binary);
    if (!file) return FileReadResult::NotOpened;
    constexpr size_t kChunk = 64 * 1024;
    while (out.size() < maxBytes) {
        size_t want = std::min(kChunk, maxBytes - out.size());
        size_t have = out.size();
        out.resize(have + want);
        file.read(reinterpret_cast<char*>(out.data() + have), static_cast<std::streamsize>(want));
        size_t got = static_cast<size_t>(file.gcount());
        out.resize(have + got);
        if (got < want) break;
    }
    return file.bad() ? FileReadResult::NotRead : FileReadResult::Read;
}

FileWriteResult WriteFileAtomicallyReporting(const std::string& path, const uint8_t* data,
                                             size_t size) {
    if (path.empty() || (size > 0 && !data)) return FileWriteResult::NotCreated;
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return FileWriteResult::NotCreated;
    struct stat existing;
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return FileWriteResult::NotWritten;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return FileWriteResult::NotCreated;
    }
    SyncDirectory(DirectoryOf(path));
    return FileWriteResult::Written;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
    return WriteFileAtomicallyReporting(path, data, size) == FileWriteResult::Written;
}

}  // namespace base
