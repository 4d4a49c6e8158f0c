/*
 * Gives the program the file view of the system it was written for, rooted in the machine
 * directory. The Windows and system directories live under that directory. Names are matched
 * ignoring case when the exact one does not exist, and a bare name is searched in the current,
 * system and Windows directories. Reads go through the base file helpers, and copies are written
 * atomically.
 */
#include "os/Files.h"

#include <filesystem>
#include <system_error>

#include "os/Environment.h"
#include "os/FileNameCase.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(FindNameIgnoringCase(path), error);
}

bool HasDirectoryPart(const std::string& name) {
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

}  // namespace

std::string CurrentDirectory() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    // An unreadable current directory yields an empty string, which FileExists skips.
    return error ? std::string() : current.string();
}

bool ChangeCurrentDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code error;
    if (!fs::is_directory(dir, error)) return false;
    fs::current_path(dir, error);
    return !error;
}

std::string WindowsDirectory() { return JoinPath(CurrentEnvironment().machineDir, "windows"); }

std::string SystemDirectory() { return WindowsDirectory() + "/system32"; }

bool FileExists(const std::string& name) {
    if (name.empty()) return false;
    // A name holding either kind of slash is taken as a path and is not searched for.
    if (HasDirectoryPart(name)) return IsRegularFile(name);
    for (const std::string& dir : {CurrentDirectory(), SystemDirectory(), WindowsDirectory()}) {
        if (!dir.empty() && IsRegularFile(JoinPath(dir, name))) return true;
    }
    return false;
}

bool CopyFileTo(const std::string& fromName, const std::string& to, bool failIfExists) {
    const std::string from = FindNameIgnoringCase(fromName);
    if (!IsRegularFile(from)) return false;
    std::error_code error;
    // The target is checked as written, without the case-insensitive lookup the source gets.
    if (failIfExists && fs::exists(to, error)) return false;
    uintmax_t size = fs::file_size(from, error);
    if (error) return false;
    std::vector<uint8_t> bytes;
    // Reading exactly the reported size and comparing the count catches a file that shrank between
    // the size query and the read.
    if (!ReadFilePrefix(from, static_cast<size_t>(size), bytes) || bytes.size() != size) {
        return false;
    }
    return WriteFileAtomically(to, bytes.data(), bytes.size());
}

bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
    return ReadFilePrefixReporting(path, maxBytes, out) == FileReadResult::Read;
}

FileReadResult ReadFilePrefixReporting(const std::string& path, size_t maxBytes,
                                       std::vector<uint8_t>& out) {
    if (path.empty()) {
        out.clear();
        return FileReadResult::NotOpened;
    }
    return base::ReadFilePrefixReporting(FindNameIgnoringCase(path), maxBytes, out);
}

std::string ProgramPath() {
    const std::string& configured = CurrentEnvironment().programPath;
    if (!configured.empty()) return configured;
    // An empty configured path falls back to the path the OS backend reports.
    return ExecutablePath();
}

}  // namespace platform
