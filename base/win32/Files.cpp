/*
 * The Windows backend of the same file primitives. A replacement is written into a new temporary
 * from CreateTemporaryBeside, flushed, closed and moved over the target with write-through; a
 * temporary left by a failed step is deleted.
 */
#include "base/Files.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/win32/TemporaryFile.h"

namespace base {

namespace fs = std::filesystem;

// _write takes an unsigned count, so data goes in chunks of at most 1 GiB; any write of zero or
// less ends with false.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
        const int written = ::_write(fd, data, chunk);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// status follows links; an error with no known type falls back to the entry itself, so a dangling
// link counts as Other and an absent path as Missing. Directories and other non-regular entries
// are Other.
EntryKind KindOfEntry(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return EntryKind::Missing;
    if (error && status.type() == fs::file_type::none) {
        return fs::exists(fs::symlink_status(path, error)) ? EntryKind::Other : EntryKind::Missing;
    }
    return status.type() == fs::file_type::regular ? EntryKind::File : EntryKind::Other;
}

// Judged by attributes alone: an existing directory without the read-only attribute counts as
// writable, and access rights are not checked.
bool DirectoryWritable(const std::string& dir) {
    const DWORD attributes = ::GetFileAttributesA(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_READONLY);
}

// Only a file on disk is read: a directory, pipe or device where a file is
// expected counts as a file that cannot be opened.
FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out) {
    out.clear();
    if (path.empty()) return FileReadResult::NotOpened;
    // Full sharing lets other writers and deleters keep working while this read runs.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileReadResult::NotOpened;
    BY_HANDLE_FILE_INFORMATION info;
    // Only disk files pass: pipes, consoles and devices report another file type, and directories
    // are refused by their attribute.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        return FileReadResult::NotOpened;
    }
    constexpr size_t kChunk = 64 * 1024;
    bool failed = false;
    // Same 64 KiB chunking as the POSIX backend: out grows before each read and shrinks to what
    // arrived; zero bytes read ends the loop.
    while (out.size() < maxBytes) {
        const size_t want = std::min(kChunk, maxBytes - out.size());
        const size_t have = out.size();
        out.resize(have + want);
        DWORD got = 0;
        const bool ok = ::ReadFile(file, out.data() + have, DWORD(want), &got, nullptr) != 0;
        out.resize(have + got);
        if (!ok) failed = true;
        if (!ok || got == 0) break;
    }
    ::CloseHandle(file);
    return failed ? FileReadResult::NotRead : FileReadResult::Read;
}

// Mode and owner have no Windows meaning: the replacement takes the target's
// read-only attribute only (a read-only target is refused by the caller).
FileWriteResult WriteFileAtomicallyKeeping(const std::string& path, const uint8_t* data,
                                           size_t size, const FileKeep*) {
    // keep is ignored here; null data is accepted only with zero size.
    if (path.empty() || (size > 0 && !data)) return FileWriteResult::NotCreated;
    std::string temp;
    HANDLE file = CreateTemporaryBeside(path, temp);
    if (file == INVALID_HANDLE_VALUE) return FileWriteResult::NotCreated;
    // Flushed before closing, so the moved file is complete on disk.
    const bool written = WriteAllTo(file, data, size) && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    if (!written) {
        ::DeleteFileA(temp.c_str());
        return FileWriteResult::NotWritten;
    }
    // Replaces an existing target; write-through makes the call return only after the move is on
    // disk. The temporary is deleted when the move fails.
    if (!::MoveFileExA(temp.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(temp.c_str());
        return FileWriteResult::NotCreated;
    }
    return FileWriteResult::Written;
}

}  // namespace base
