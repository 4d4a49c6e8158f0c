/*
 * Keeps run-time state as files under state/: one <name>.running file for each running service,
 * holding the driver path, and a counter file for refused service-manager opens. Whether a
 * .running file exists is the whole running state.
 */
#include "machine/ServiceState.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/FileLock.h"
#include "base/Files.h"
#include "base/TextCase.h"
#include "machine/MachineConfig.h"
#include "machine/MachineDirectory.h"

namespace machine {

namespace {

std::string ServicesDir(const std::string& dir) { return StateDir(dir) + "/services"; }

std::string RunningPath(const std::string& dir, const std::string& name) {
    // The name is lowered, so services differing only in case share one marker.
    return ServicesDir(dir) + "/" + base::LowerCase(name) + ".running";
}

}  // namespace

bool IsServiceRunningIn(const std::string& dir, const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(RunningPath(dir, name), error);
}

bool MarkServiceRunning(const std::string& dir, const std::string& name,
                        const std::string& driverPath) {
    std::error_code error;
    // Its error is ignored; only the write's result is returned.
    std::filesystem::create_directories(ServicesDir(dir), error);
    std::string text = driverPath + "\n";
    return base::WriteFileAtomically(RunningPath(dir, name),
                                     reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool MarkServiceStopped(const std::string& dir, const std::string& name) {
    std::error_code error;
    return std::filesystem::remove(RunningPath(dir, name), error);
}

bool ServiceManagerOpenRefused(const std::string& dir) {
    MachineConfig config = ReadMachineConfig(dir);
    if (!config.hasFault("service_manager")) return false;
    long limit = config.faultCount("service_manager");
    // A negative count refuses every open without touching the counter.
    if (limit < 0) return true;
    std::string counterPath = StateDir(dir) + "/service_manager.refused";
    // The lock is held across both the read and the write of the count.
    base::FileLock lock(counterPath + ".lock", base::FileLock::Mode::Exclusive);
    std::vector<uint8_t> bytes;
    uint32_t refused = 0;
    if (base::ReadFilePrefix(counterPath, 32, bytes)) {
        ParseNumber(std::string(bytes.begin(), bytes.end()), refused);
    }
    // With a count of 2, a missing file reads as 0: the first open writes 1 and is refused, the
    // second writes 2 and is refused, and the third is allowed.
    if (long(refused) >= limit) return false;
    std::string text = std::to_string(refused + 1);
    base::WriteFileAtomically(counterPath, reinterpret_cast<const uint8_t*>(text.data()),
                              text.size());
    return true;
}

}  // namespace machine
