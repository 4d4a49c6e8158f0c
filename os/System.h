#pragma once
// System services: version, power, privileges, restart, keyboard and beeps.

#include <cstdint>
#include <string>

namespace platform {

struct OsVersionInfo {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;  // 0 Win32s, 1 Windows 95 family, 2 NT family
};
// The notebook's Windows version (the profile's "os" key, win2000 when none is
// given). False without an installed environment.
bool GetOsVersion(OsVersionInfo& info);

struct SystemPowerStatus {
    uint8_t acLineStatus = 1;
    uint8_t batteryFlag = 1;
    uint8_t batteryLifePercent = 100;
};
// From the notebook's profile: battery_percent (default 100), battery_flag
// (default 1), ac_line (default 1). power_status=0 makes the call fail, as on a
// system that cannot report its power status.
bool GetSystemPowerStatus(SystemPowerStatus& status);

// Process token and the shutdown privilege. The token fails while the machine's
// fault "process_token" holds.
bool OpenProcessToken(intptr_t& token);
// Knows "SeShutdownPrivilege" (any case); other names fail.
bool LookupPrivilegeValueA(const std::string& name, uint64_t& luid);
// Sets the last error to kERROR_NOT_ALL_ASSIGNED when the privilege is not held
// (machine profile shutdown_privilege=0), else 0.
bool AdjustTokenPrivileges(intptr_t token, uint64_t luid, bool enable);

enum : uint32_t {
    kEWX_LOGOFF = 0x0,
    kEWX_SHUTDOWN = 0x1,
    kEWX_REBOOT = 0x2,
    kEWX_FORCE = 0x4,
    kEWX_POWEROFF = 0x8,
};
// Records an accepted request as one line of machineDir/restart.log, such as
// "reboot force=1 time=2001-04-26T10:00:00Z"; never reboots. Refused while the
// machine's fault "restart" holds, and on the NT family unless this process has
// enabled the shutdown privilege (last error kERROR_PRIVILEGE_NOT_HELD).
bool ExitWindowsEx(uint32_t flags);

enum : uint32_t { MB_BEEP_EXCLAMATION = 0x30 };
void MessageBeep(uint32_t type);
uint64_t BeepCount();  // beeps since the environment was installed, for tests

// Physical memory in bytes.
uint64_t GlobalMemoryTotal();

// The program's file name without directory and extension.
std::string ProgramBaseName();

}  // namespace platform
