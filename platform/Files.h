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

// Writes a file through a temporary file beside it, renamed over the target only
// when every byte is written: a failure leaves an existing file as it was.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size);

// How such a write ended: NotCreated when the file could not be made or put in
// place of the target, NotWritten when its bytes could not all be written.
enum class FileWriteResult { Written, NotCreated, NotWritten };
FileWriteResult WriteFileAtomicallyReporting(const std::string& path, const uint8_t* data,
                                             size_t size);

// Full path of the running program, and its file name without directory or extension.
std::string ProgramPath();

}  // namespace platform
