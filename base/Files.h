#pragma once
// Reading and writing whole files. Paths use '/'.

#include <cstdint>
#include <string>
#include <vector>

namespace base {

// Joins a directory and a name; adds no separator to a directory that already
// ends in one (a drive root such as "C:\" or "/").
std::string JoinPath(const std::string& dir, const std::string& name);

// Reads at most maxBytes from the start of a file. False when it cannot be opened.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out);
// The same, telling a file that could not be opened from one whose read failed.
// Only a regular file is read: a FIFO, device or directory where a file is
// expected counts as one that cannot be opened, and opening never blocks.
enum class FileReadResult { Read, NotOpened, NotRead };
FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out);

// Writes a file through a temporary file beside it, renamed over the target only
// when every byte is written: a failure leaves an existing file as it was.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size);

// How such a write ended: NotCreated when the file could not be made or put in
// place of the target, NotWritten when its bytes could not all be written.
enum class FileWriteResult { Written, NotCreated, NotWritten };
FileWriteResult WriteFileAtomicallyReporting(const std::string& path, const uint8_t* data,
                                             size_t size);

// The mode and owner a replaced file had, given to its replacement.
struct FileKeep {
    uint32_t mode = 0644;
    uint32_t uid = 0;
    uint32_t gid = 0;
};
// WriteFileAtomicallyReporting with the replacement taking keep's mode and
// owner; NotCreated, with nothing changed, when the owner cannot be given.
FileWriteResult WriteFileAtomicallyKeeping(const std::string& path, const uint8_t* data,
                                           size_t size, const FileKeep* keep);

// Writes every byte to an open descriptor, retrying interrupted writes.
bool WriteAll(int fd, const uint8_t* data, size_t size);

// What a path names, following a symbolic link: nothing, a regular file, or
// anything else (a directory, FIFO, device, socket or dangling link).
enum class EntryKind { Missing, File, Other };
EntryKind KindOfEntry(const std::string& path);

// Whether this process may make and remove entries in the directory.
bool DirectoryWritable(const std::string& dir);

}  // namespace base
