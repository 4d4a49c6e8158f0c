/*
 * Keeps the boot count as decimal text in a "boots" file under the machine directory's "state"
 * folder. Reading parses the leading digits. Counting takes an exclusive lock file, rereads the
 * value and replaces the whole file with the count plus one.
 */
#include "base/BootCount.h"

#include <string_view>
#include <vector>

#include "base/FileLock.h"
#include "base/FileRecords.h"
#include "base/Files.h"

namespace base {

namespace {

constexpr size_t kCountDigits = 20;

std::string StateDir(const std::string& machineDir) { return machineDir + "/state"; }
std::string CountPath(const std::string& machineDir) { return StateDir(machineDir) + "/boots"; }

}  // namespace

uint64_t NotebookBootCount(const std::string& machineDir) {
    std::vector<uint8_t> bytes;
    // Reads two bytes more than the widest 64-bit count, enough for the digits and a newline; a
    // file that cannot be read counts as zero boots.
    if (!ReadFilePrefix(CountPath(machineDir), kCountDigits + 2, bytes)) return 0;
    uint64_t count = 0;
    for (uint8_t c : bytes) {
        // Parsing stops at the first non-digit, so "7\n" gives 7 and a file that starts with any
        // other character gives 0.
        if (c < '0' || c > '9') break;
        count = count * 10 + (c - '0');
    }
    return count;
}

bool CountNotebookBoot(const std::string& machineDir) {
    if (!MakeDirectory(StateDir(machineDir))) return false;
    // The lock makes concurrent counters take turns, so two boots never both write the same next
    // value; it is released when lock goes out of scope, after the write.
    FileLock lock(CountPath(machineDir) + ".lock", FileLock::Mode::Exclusive);
    if (!lock.locked()) return false;
    const std::string text = std::to_string(NotebookBootCount(machineDir) + 1) + "\n";
    return WriteFileAtomically(CountPath(machineDir), reinterpret_cast<const uint8_t*>(text.data()),
                               text.size());
}

}  // namespace base
