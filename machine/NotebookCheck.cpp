/*
 * Tells whether a folder may be used as, or made into, the simulated notebook, and lists which of
 * its files are damaged, each as a path followed by what is wrong. The checks cover only whether
 * the folder can be written and the kind and size of machine.ini and rom.bin, not what the profile
 * says. Stale temporaries are cleared from the notebook's four folders here as well.
 */
#include "machine/NotebookCheck.h"

#include <filesystem>
#include <system_error>

#include "base/Files.h"
#include "base/TempFiles.h"
#include "machine/MachineDirectory.h"
#include "machine/RomFile.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

using Entry = base::EntryKind;

void CheckRom(const std::string& dir, std::vector<std::string>& problems) {
    const std::string path = RomPath(dir);
    switch (base::KindOfEntry(path)) {
        case Entry::Missing:
            problems.push_back(path + ": missing");
            return;
        case Entry::Other:
            problems.push_back(path + ": not a regular file");
            return;
        case Entry::File:
            // A regular file still counts as damaged when ReadRomFile rejects it, which covers
            // read failures and sizes such as 0 or 0x10001 bytes.
            if (!ReadRomFile(dir)) {
                problems.push_back(path +
                                   ": unreadable, or its size is no multiple of 64 KiB (at most "
                                   "255 segments)");
            }
            return;
    }
}

void CheckProfile(const std::string& dir, std::vector<std::string>& problems) {
    const std::string path = MachineIniPath(dir);
    const Entry kind = base::KindOfEntry(path);
    if (kind == Entry::Missing) problems.push_back(path + ": missing");
    if (kind == Entry::Other) problems.push_back(path + ": not a regular file");
}

}  // namespace

std::string NotANotebookReason(const std::string& dir) {
    std::error_code error;
    // A folder that is missing, or whose existence cannot be checked, gives no reason, since it
    // can still be created.
    if (!fs::exists(dir, error)) return std::string();
    if (!fs::is_directory(dir, error)) {
        return dir + " is not a folder; make a simulated notebook with: tarvik-machine create DIR";
    }
    if (fs::exists(MachineIniPath(dir), error)) return std::string();
    // An error while listing the folder falls through to the refusal, so only a folder seen to be
    // empty is accepted.
    if (fs::is_empty(dir, error) && !error) return std::string();
    return "The folder " + dir +
           " holds no machine.ini, so it is not a simulated notebook; nothing was added to it. "
           "Make one with: tarvik-machine create " +
           dir;
}

std::vector<std::string> DamagedNotebookFiles(const std::string& dir) {
    std::vector<std::string> problems;
    if (!base::DirectoryWritable(dir)) {
        problems.push_back(dir + ": the folder cannot be written");
    }
    CheckProfile(dir, problems);
    CheckRom(dir, problems);
    return problems;
}

void RemoveStaleTemporaries(const std::string& dir) {
    for (const std::string& sub :
         {dir, StateDir(dir), StateDir(dir) + "/services", DriversDir(dir)}) {
        base::RemoveStaleTemporariesIn(sub);
    }
}

}  // namespace machine
