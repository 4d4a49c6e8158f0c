/*
 * Joins paths, and turns the reporting read and write into true/false answers.
 */
#include "base/Files.h"

namespace base {

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    // "C:\" and "a" give "C:\a", "dir" and "a" give "dir/a", and an empty directory leaves the
    // name as it is.
    if (last == '/' || last == '\\') return dir + name;
    return dir + "/" + name;
}

bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
    // NotOpened and NotRead both become false, so a caller cannot tell them apart.
    return ReadFilePrefixReporting(path, maxBytes, out) == FileReadResult::Read;
}

FileWriteResult WriteFileAtomicallyReporting(const std::string& path, const uint8_t* data,
                                             size_t size) {
    return WriteFileAtomicallyKeeping(path, data, size, nullptr);
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
    // Only Written counts as success; NotCreated and NotWritten both give false.
    return WriteFileAtomicallyReporting(path, data, size) == FileWriteResult::Written;
}

}  // namespace base
