/*
 * Answers the platform's notebook questions by handing them to the machine modules: the profile
 * for OS version, power, privilege and faults, FlashDriver for drivers, and the service-state
 * files for services. The set-up calls use the directory they are given. Every other call uses the
 * directory last passed to bind, copied under the mutex so a bind on another thread cannot tear
 * the string.
 */
#include "machine/SimulatedNotebook.h"

#include "machine/DriverFile.h"
#include "machine/FlashDriver.h"
#include "machine/MachineConfig.h"
#include "machine/MachineDirectory.h"
#include "machine/NotebookCheck.h"
#include "machine/PhysicalMemory.h"
#include "machine/RequestLog.h"
#include "machine/ServiceState.h"

namespace machine {

bool SimulatedNotebook::prepare(const std::string& dir) {
    // The directory must exist before stale temporaries can be looked for in its folders.
    if (!EnsureMachineDirectory(dir)) return false;
    RemoveStaleTemporaries(dir);
    return true;
}

std::string SimulatedNotebook::notANotebookReason(const std::string& dir) {
    return NotANotebookReason(dir);
}

std::vector<std::string> SimulatedNotebook::damagedFiles(const std::string& dir) {
    return DamagedNotebookFiles(dir);
}

std::vector<std::string> SimulatedNotebook::profileProblems(const std::string& dir) {
    return ReadMachineConfig(dir).problems;
}

void SimulatedNotebook::bind(const std::string& dir) {
    std::lock_guard<std::mutex> guard(mutex_);
    dir_ = dir;
}

std::string SimulatedNotebook::dir() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return dir_;
}

base::NotebookOsVersion SimulatedNotebook::osVersion() {
    const OsEntry& entry = ReadMachineConfig(dir()).osEntry();
    return {entry.majorVersion, entry.minorVersion, entry.buildNumber, entry.platformId};
}

bool SimulatedNotebook::win9xFamily() { return ReadMachineConfig(dir()).isWin9xRoute(); }

base::NotebookPower SimulatedNotebook::power() {
    MachineConfig config = ReadMachineConfig(dir());
    // Every value is a byte once the profile has checked it.
    return {config.powerStatus, static_cast<uint8_t>(config.acLine),
            static_cast<uint8_t>(config.batteryFlag), static_cast<uint8_t>(config.batteryPercent)};
}

bool SimulatedNotebook::shutdownPrivilegeHeld() {
    return ReadMachineConfig(dir()).shutdownPrivilege;
}

bool SimulatedNotebook::hasFault(const std::string& name) {
    return ReadMachineConfig(dir()).hasFault(name);
}

std::shared_ptr<base::NotebookDriver> SimulatedNotebook::loadDriver(base::NotebookDriverKind kind) {
    // Any kind other than Nt loads the VxD route.
    return FlashDriver::Load(
        dir(), kind == base::NotebookDriverKind::Nt ? DriverRoute::Nt : DriverRoute::Vxd);
}

bool SimulatedNotebook::isGenuineDriverFile(const std::string& path, const std::string& name) {
    return IsGenuineDriverFile(path, name);
}

std::string SimulatedNotebook::driversDir() { return DriversDir(dir()); }

bool SimulatedNotebook::serviceRunning(const std::string& name) {
    return IsServiceRunningIn(dir(), name);
}

bool SimulatedNotebook::markServiceRunning(const std::string& name, const std::string& driverPath) {
    return MarkServiceRunning(dir(), name, driverPath);
}

bool SimulatedNotebook::markServiceStopped(const std::string& name) {
    return MarkServiceStopped(dir(), name);
}

bool SimulatedNotebook::serviceManagerOpenRefused() { return ServiceManagerOpenRefused(dir()); }

// Only the records held in the process are cleared, the request log and the ROM windows; services
// and fault counters kept in the directory stay.
void SimulatedNotebook::resetProcessRecords() {
    ClearRequestLog();
    ResetPhysicalMemory();
}

SimulatedNotebook& TheSimulatedNotebook() {
    static SimulatedNotebook notebook;
    return notebook;
}

}  // namespace machine
