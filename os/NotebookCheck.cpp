/*
 * Lists problems with a notebook's files as readable lines. The notebook's own findings come
 * first, followed by checks of the registry file and its lock file, and each of these two checks
 * adds at most one line.
 */
#include "os/NotebookCheck.h"

#include <cstdio>
#include <string_view>
#include <system_error>

#include "base/Files.h"
#include "os/Files.h"
#include "os/RegFile.h"

namespace platform {

namespace {

constexpr size_t kMaxRegistryBytes = 16 * 1024 * 1024;

using Entry = base::EntryKind;

void CheckRegistry(const std::string& dir, std::vector<std::string>& problems) {
    const std::string path = dir + "/registry.reg";
    const Entry kind = base::KindOfEntry(path);
    if (kind == Entry::Missing) return;  // an empty registry
    if (kind == Entry::Other) {
        problems.push_back(path + ": not a regular file");
        return;
    }
    std::vector<uint8_t> bytes;
    // Asking for one byte past the limit tells an oversized file apart from one of exactly 16 MiB.
    if (!ReadFilePrefix(path, kMaxRegistryBytes + 1, bytes)) {
        problems.push_back(path + ": cannot be read");
        return;
    }
    if (bytes.size() > kMaxRegistryBytes) {
        problems.push_back(path + ": larger than 16 MiB");
        return;
    }
    RegFileTree tree;
    // Any failure of ParseRegFile is reported with the header message.
    if (!ParseRegFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      tree)) {
        problems.push_back(path +
                           ": not a registry file (no \"Windows Registry Editor Version "
                           "5.00\" header)");
    }
}

void CheckLockFile(const std::string& path, std::vector<std::string>& problems) {
    const Entry kind = base::KindOfEntry(path);
    if (kind == Entry::Missing) return;  // made when first needed
    // Opening for read and write and closing at once only tests that the file could later be
    // locked; a folder or other non-file entry counts as unopenable.
    std::FILE* file = kind == Entry::File ? std::fopen(path.c_str(), "r+b") : nullptr;
    if (!file) {
        problems.push_back(path + ": cannot be opened for locking");
        return;
    }
    std::fclose(file);
}

}  // namespace

std::vector<std::string> DamagedNotebookFiles(base::Notebook& notebook, const std::string& dir) {
    std::vector<std::string> problems = notebook.damagedFiles(dir);
    CheckRegistry(dir, problems);
    CheckLockFile(dir + "/registry.lock", problems);
    return problems;
}

}  // namespace platform
