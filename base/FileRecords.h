#pragma once
// Files that keep a record: a directory made on demand, a line appended to a
// log, a file written once and never replaced, and the time stamp of a line.

#include <cstdint>
#include <string>

namespace base {

// Makes the directory (and its parents) when missing; true when it exists now.
bool MakeDirectory(const std::string& path);

// Appends text as it is to the file, creating it; true when every byte is on
// disk. Text that cannot be written whole (a full disk) is taken back, and
// text after a line that an earlier failure cut starts on a line of its own.
bool AppendLineToFile(const std::string& path, const std::string& text);

// How a write-once file ended.
enum class NewFileResult { Written, Exists, Failed };

// Writes a complete file under path, atomically, and only when no file of that
// name exists: a file already there is never replaced (Exists), and a failure
// leaves no partial file behind (Failed). The file gets mode (0755 for a
// program).
NewFileResult WriteNewFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                                     uint32_t mode = 0644);

// The current time in UTC as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimeText();
// The same of a time in Unix seconds (from 9999 on, the last second of 9999).
std::string UtcTimeText(uint64_t unixSeconds);

}  // namespace base
