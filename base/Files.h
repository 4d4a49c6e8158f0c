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

}  // namespace base
