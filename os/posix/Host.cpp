// What the host OS tells about the machine and the running program.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "os/Files.h"
#include "os/System.h"

namespace platform {

// Multiplies the page count by the page size from sysconf. When either is unavailable, it falls
// back to the MemTotal line of /proc/meminfo, and returns 0 when neither gives a value.
uint64_t GlobalMemoryTotal() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) return static_cast<uint64_t>(pages) * pageSize;
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    uint64_t kib = 0;
    while (meminfo >> label) {
        // MemTotal is read in KiB: "MemTotal: 8000000 kB" gives 8192000000.
        if (label == "MemTotal:" && meminfo >> kib) return kib * 1024;
    }
    return 0;
}

std::string ExecutablePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Returns an empty string when /proc/self/exe cannot be read as a link.
    return error ? std::string() : self.string();
}

}  // namespace platform
