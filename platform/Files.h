#pragma once
// Files and directories as the program sees them. Paths use '/'.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& dir);

// The Windows directory inside the machine directory (no trailing '/').
std::string GetWindowsDirectory();
// The Windows system directory: GetWindowsDirectory() + "/system32".
std::string GetSystemDirectory();

// Joins a directory and a name; adds no separator to a directory that already
// ends in one (a drive root such as "C:\" or "/").
std::string JoinPath(const std::string& dir, const std::string& name);

// The file-existence test of the system: a relative name is searched in the
// current directory, the system directory and the Windows directory.
bool FileExists(const std::string& name);

// Copies a file; with failIfExists an existing target refuses the copy.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// Reads at most maxBytes from the start of a file. False when it cannot be opened.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out);
// The same, telling a file that could not be opened from one whose read failed.
enum class FileReadResult { Read, NotOpened, NotRead };
FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out);

// Reads and existence tests find a name ignoring case when the exact name does
// not exist; only regular files are read.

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

// Full path of the running program, and its file name without directory or extension.
std::string ProgramPath();

}  // namespace platform
