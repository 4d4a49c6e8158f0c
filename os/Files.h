#pragma once
// Files and directories as the program sees them. Paths use '/'.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Files.h"

namespace platform {

using base::FileKeep;
using base::FileReadResult;
using base::FileWriteResult;
using base::JoinPath;
using base::WriteFileAtomically;
using base::WriteFileAtomicallyKeeping;
using base::WriteFileAtomicallyReporting;

std::string CurrentDirectory();
bool ChangeCurrentDirectory(const std::string& dir);

// The Windows directory inside the machine directory (no trailing '/').
std::string WindowsDirectory();
// The Windows system directory: WindowsDirectory() + "/system32".
std::string SystemDirectory();

// The file-existence test of the system: a relative name is searched in the
// current directory, the system directory and the Windows directory.
bool FileExists(const std::string& name);

// Copies a file; with failIfExists an existing target refuses the copy.
bool CopyFileTo(const std::string& from, const std::string& to, bool failIfExists);

// Reads at most maxBytes from the start of a file, finding its name ignoring
// case when the exact name does not exist (as FileExists and CopyFileTo do).
// Only regular files are read.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out);
FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out);

// Full path of the running program, and its file name without directory or extension.
std::string ProgramPath();
// The running executable's path as the OS tells it (the OS backend's part).
std::string ExecutablePath();

}  // namespace platform
