/*
 * Emulates Windows system calls from the current notebook's profile and the machine directory, and
 * sets the last error when a call fails. The privilege calls form a chain: OpenProcessToken hands
 * out a fixed token, LookupPrivilegeValueA maps the shutdown privilege name to a fixed value, and
 * AdjustTokenPrivileges with both records whether that privilege is enabled. ExitWindowsEx checks
 * that record on the NT family before it appends the request to restart.log. The enabled flag and
 * the beep count are process-wide atomics shared by all threads, and ResetSystemState clears them.
 */
#include "os/System.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "base/BootCount.h"
#include "base/FileRecords.h"
#include "base/TextCase.h"
#include "os/Device.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/MachineProfile.h"
#include "os/SystemState.h"

namespace platform {

namespace {

// AdjustTokenPrivileges rejects any token other than this one with kERROR_INVALID_HANDLE.
constexpr intptr_t kProcessToken = 0x5A;
// LookupPrivilegeValueA returns only this value, and AdjustTokenPrivileges can enable only this
// one.
constexpr uint64_t kShutdownPrivilege = 19;

std::atomic<bool> shutdownPrivilegeEnabled{false};
std::atomic<uint64_t> beeps{0};

// Returns false when the version cannot be read, so without a notebook ExitWindowsEx skips the
// privilege check.
bool OnNtFamily() {
    OsVersionInfo version;
    return GetOsVersion(version) && version.platformId == 2;
}

// The bits are tested in this order, so flags 0x9 (shutdown and poweroff) give "poweroff", 0x6
// (reboot and force) give "reboot", and 0 or kEWX_FORCE alone give "logoff".
std::string RestartKind(uint32_t flags) {
    if (flags & kEWX_POWEROFF) return "poweroff";
    if (flags & kEWX_REBOOT) return "reboot";
    if (flags & kEWX_SHUTDOWN) return "shutdown";
    return "logoff";
}

}  // namespace

void ResetSystemState() {
    shutdownPrivilegeEnabled = false;
    beeps = 0;
}

bool GetOsVersion(OsVersionInfo& info) {
    base::Notebook* notebook = CurrentNotebook();
    if (!notebook) {
        SetLastError(kERROR_GEN_FAILURE);
        return false;
    }
    base::NotebookOsVersion version = notebook->osVersion();
    info.majorVersion = version.majorVersion;
    info.minorVersion = version.minorVersion;
    info.buildNumber = version.buildNumber;
    info.platformId = version.platformId;
    return true;
}

bool GetSystemPowerStatus(SystemPowerStatus& status) {
    base::Notebook* notebook = CurrentNotebook();
    base::NotebookPower power;
    // Without a notebook, the default NotebookPower's reported field decides whether the call
    // fails.
    if (notebook) power = notebook->power();
    if (!power.reported) {
        SetLastError(kERROR_NOT_SUPPORTED);
        return false;
    }
    status.acLineStatus = power.acLine;
    status.batteryFlag = power.batteryFlag;
    status.batteryLifePercent = power.batteryPercent;
    return true;
}

bool OpenProcessToken(intptr_t& token) {
    if (MachineFault("process_token")) {
        SetLastError(kERROR_ACCESS_DENIED);
        return false;
    }
    token = kProcessToken;
    return true;
}

bool LookupPrivilegeValueA(const std::string& name, uint64_t& luid) {
    if (!base::EqualIgnoringCase(name, "SeShutdownPrivilege")) {
        SetLastError(kERROR_NO_SUCH_PRIVILEGE);
        return false;
    }
    luid = kShutdownPrivilege;
    return true;
}

bool AdjustTokenPrivileges(intptr_t token, uint64_t luid, bool enable) {
    if (token != kProcessToken) {
        SetLastError(kERROR_INVALID_HANDLE);
        return false;
    }
    base::Notebook* notebook = CurrentNotebook();
    // Without a notebook, the shutdown privilege counts as held.
    bool held = luid == kShutdownPrivilege && (!notebook || notebook->shutdownPrivilegeHeld());
    if (!held) {
        // The call succeeds; only the last error tells that nothing was enabled.
        SetLastError(kERROR_NOT_ALL_ASSIGNED);
        return true;
    }
    // Passing enable=false clears the flag again, so a later shutdown, reboot or poweroff on the
    // NT family is refused.
    shutdownPrivilegeEnabled = enable;
    SetLastError(0);
    return true;
}

bool ExitWindowsEx(uint32_t flags) {
    if (MachineFault("restart")) {
        SetLastError(kERROR_GEN_FAILURE);
        return false;
    }
    // A logoff (flags 0 or only kEWX_FORCE) needs no privilege.
    if ((flags & (kEWX_SHUTDOWN | kEWX_REBOOT | kEWX_POWEROFF)) && OnNtFamily() &&
        !shutdownPrivilegeEnabled) {
        SetLastError(kERROR_PRIVILEGE_NOT_HELD);
        return false;
    }
    const std::string& machineDir = CurrentEnvironment().machineDir;
    // For example, kEWX_REBOOT|kEWX_FORCE gives a line starting "reboot force=1 time=", followed
    // by base::UtcTimeText().
    std::string line = RestartKind(flags) + " force=" + ((flags & kEWX_FORCE) ? "1" : "0") +
                       " time=" + base::UtcTimeText() + "\n";
    // When no machine directory is set or the append fails, the request is refused, and the boot
    // count is not advanced.
    if (machineDir.empty() || !base::AppendLineToFile(JoinPath(machineDir, "restart.log"), line)) {
        SetLastError(kERROR_GEN_FAILURE);
        return false;
    }
    // The notebook comes up again: what lived as long as the system is gone.
    if (flags & (kEWX_SHUTDOWN | kEWX_REBOOT | kEWX_POWEROFF)) base::CountNotebookBoot(machineDir);
    SetLastError(0);
    return true;
}

// The type is ignored, and every call counts as one beep.
void MessageBeep(uint32_t) { ++beeps; }

uint64_t BeepCount() { return beeps; }

// stem() drops the directory and the last extension: "/opt/app/tool.exe" gives "tool".
std::string ProgramBaseName() { return std::filesystem::path(ProgramPath()).stem().string(); }

}  // namespace platform
