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
// From the machine profile's "os" key.
bool GetVersionEx(OsVersionInfo& info);

struct SystemPowerStatus {
    uint8_t acLineStatus = 1;
    uint8_t batteryFlag = 1;
    uint8_t batteryLifePercent = 100;
};
bool GetSystemPowerStatus(SystemPowerStatus& status);

// Process token and the shutdown privilege.
bool OpenProcessToken(intptr_t& token);
bool LookupPrivilegeValueA(const std::string& name, uint64_t& luid);
// Sets the last error to ERROR_NOT_ALL_ASSIGNED when the privilege is not held, else 0.
bool AdjustTokenPrivileges(intptr_t token, uint64_t luid, bool enable);

enum : uint32_t { EWX_REBOOT = 0x2, EWX_FORCE = 0x4 };
// Records an accepted request as one line of restart.log; never reboots.
bool ExitWindowsEx(uint32_t flags);

enum : uint32_t { MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_VSC = 0 };
// PC set-1 scan codes and virtual keys, US layout.
uint32_t MapVirtualKeyA(uint32_t code, uint32_t mapType);

enum : uint32_t { MB_BEEP_EXCLAMATION = 0x30 };
void MessageBeep(uint32_t type);
uint64_t BeepCount();  // beeps so far in this process, for tests

// Physical memory in bytes.
uint64_t GlobalMemoryTotal();

// The program's file name without directory and extension.
std::string ProgramBaseName();

}  // namespace platform
