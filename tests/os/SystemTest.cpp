/*
 * Tests the emulated system calls against the machine profile that each test's own TestMachine
 * provides: OS version and power status come from profile keys, and faults are switched on through
 * the "fail" key. Tests change behaviour by writing keys with setMachineKey, and the key must be
 * written before the call it should affect. The restart tests follow the NT order of
 * OpenProcessToken, LookupPrivilegeValueA, AdjustTokenPrivileges and then ExitWindowsEx, and they
 * check the restart log, the boot count and named mutexes afterwards. Beep counting, the program's
 * base name and the memory size are checked at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "base/BootCount.h"
#include "os/Device.h"
#include "os/Environment.h"
#include "os/MachineProfile.h"
#include "os/NamedMutex.h"
#include "os/System.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

class SystemTest : public ::testing::Test {
  protected:
    // The whole restart.log is read at once. When no restart was accepted the file may be absent,
    // and the read then yields an empty string, which the refusal tests compare against.
    std::string restartLog() const {
        std::ifstream file(machine.machineDir() + "/restart.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Runs the NT restart sequence up to the privilege step; the last error after it.
    uint32_t enableShutdownPrivilege() {
        // EXPECT rather than ASSERT lets all three calls run even after one fails, so GetLastError
        // still reports the state left by AdjustTokenPrivileges.
        intptr_t token = 0;
        uint64_t luid = 0;
        EXPECT_TRUE(OpenProcessToken(token));
        EXPECT_TRUE(LookupPrivilegeValueA("SeShutdownPrivilege", luid));
        EXPECT_TRUE(AdjustTokenPrivileges(token, luid, true));
        return GetLastError();
    }

    // gtest builds a new fixture for each test, so every test starts from a fresh machine
    // directory and a fresh profile.
    tarvik::testing::TestMachine machine;
};

// One row per value of the "os" key, with the platformId and the major and minor version that
// GetOsVersion must report. The rows give 0 for win32s, 1 for the 95/98/ME rows and 2 for the NT
// rows.
struct OsCase {
    const char* os;
    uint32_t platformId;
    uint32_t major;
    uint32_t minor;
};

class VersionTest : public SystemTest, public ::testing::WithParamInterface<OsCase> {};

TEST_P(VersionTest, ReportsTheVersionOfTheProfilesSystem) {
    // An empty os string leaves the key unset, so that row checks the default. "WinXP" shows that
    // names are matched ignoring case, and "os2" shows that an unknown name falls back to the same
    // 2, 5.0 as no key.
    if (*GetParam().os) machine.setMachineKey("os", GetParam().os);
    OsVersionInfo info;
    ASSERT_TRUE(GetOsVersion(info));
    EXPECT_EQ(info.platformId, GetParam().platformId);
    EXPECT_EQ(info.majorVersion, GetParam().major);
    EXPECT_EQ(info.minorVersion, GetParam().minor);
}

INSTANTIATE_TEST_SUITE_P(EveryOs, VersionTest,
                         ::testing::Values(OsCase{"win32s", 0, 3, 10}, OsCase{"win95", 1, 4, 0},
                                           OsCase{"win98", 1, 4, 10}, OsCase{"winme", 1, 4, 90},
                                           OsCase{"nt351", 2, 3, 51}, OsCase{"nt4", 2, 4, 0},
                                           OsCase{"win2000", 2, 5, 0}, OsCase{"winxp", 2, 5, 1},
                                           OsCase{"WinXP", 2, 5, 1}, OsCase{"", 2, 5, 0},
                                           OsCase{"os2", 2, 5, 0}),
                         [](const auto& caseInfo) {
                             // An empty os string cannot be a test name, so it becomes NoOsKey.
                             // "winxp" and "WinXP" stay distinct names because they differ in
                             // case.
                             return *caseInfo.param.os ? std::string(caseInfo.param.os)
                                                       : std::string("NoOsKey");
                         });

// With no power keys the profile reports 100 percent, flag 1 and AC line on. Each key then
// overrides one field, and "0x80" is read as hex, giving 128.
TEST_F(SystemTest, PowerStatusComesFromTheProfile) {
    SystemPowerStatus status;
    ASSERT_TRUE(GetSystemPowerStatus(status));
    EXPECT_EQ(status.batteryLifePercent, 100);
    EXPECT_EQ(status.batteryFlag, 1);
    EXPECT_EQ(status.acLineStatus, 1);

    machine.setMachineKey("battery_percent", "19");
    machine.setMachineKey("battery_flag", "0x80");
    machine.setMachineKey("ac_line", "0");
    ASSERT_TRUE(GetSystemPowerStatus(status));
    EXPECT_EQ(status.batteryLifePercent, 19);
    EXPECT_EQ(status.batteryFlag, 128);
    EXPECT_EQ(status.acLineStatus, 0);

    // 255 is the largest byte value and is kept as it is. The bad flag goes back to the default 1,
    // not to the 128 set before, so an invalid key never keeps an older value.
    machine.setMachineKey("battery_percent", "255");
    machine.setMachineKey("battery_flag", "300");  // no byte: the default
    ASSERT_TRUE(GetSystemPowerStatus(status));
    EXPECT_EQ(status.batteryLifePercent, 255);
    EXPECT_EQ(status.batteryFlag, 1);

    // power_status 0 makes the call itself fail rather than return zeros.
    machine.setMachineKey("power_status", "0");
    EXPECT_FALSE(GetSystemPowerStatus(status));
}

TEST_F(SystemTest, ACorruptProfileGivesTheDefaults) {
    // A profile that is not valid ini text does not make any call fail. Every reading falls back
    // to its default: 100 percent, version 5.x and no faults.
    machine.writeFile(machine.machineDir() + "/machine.ini",
                      std::string("\x01\x02[machine\nos\nbattery_percent=abc\n\xff", 24));
    SystemPowerStatus status;
    ASSERT_TRUE(GetSystemPowerStatus(status));
    EXPECT_EQ(status.batteryLifePercent, 100);
    OsVersionInfo info;
    ASSERT_TRUE(GetOsVersion(info));
    EXPECT_EQ(info.majorVersion, 5u);
    EXPECT_FALSE(MachineFault("restart"));
}

TEST_F(SystemTest, FaultListIsACommaListIgnoringCaseAndBlanks) {
    // Entries are split at commas and trimmed, and they match ignoring case. Matching is by whole
    // entry, so "rom" does not match "rom_data".
    machine.setMachineKey("fail", "driver_open, RESTART ,rom_data");
    EXPECT_TRUE(MachineFault("driver_open"));
    EXPECT_TRUE(MachineFault("restart"));
    EXPECT_TRUE(MachineFault("rom_data"));
    EXPECT_FALSE(MachineFault("rom"));
    EXPECT_FALSE(MachineFault("program"));
}

TEST_F(SystemTest, PrivilegeHeldEnablesTheRestart) {
    machine.setMachineKey("os", "win2000");
    // The last error is set to 99 first, so the 0 returned proves that a successful
    // AdjustTokenPrivileges clears it.
    SetLastError(99);
    EXPECT_EQ(enableShutdownPrivilege(), 0u);
    ASSERT_TRUE(ExitWindowsEx(kEWX_REBOOT | kEWX_FORCE));
    std::string log = restartLog();
    // Exactly one line is expected: the action, force=1 from kEWX_FORCE, and a UTC timestamp
    // ending in Z.
    EXPECT_TRUE(std::regex_match(
        log, std::regex("reboot force=1 time=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n")))
        << log;
}

TEST_F(SystemTest, PrivilegeNotHeldSucceedsWithNotAllAssigned) {
    machine.setMachineKey("os", "winxp");
    machine.setMachineKey("shutdown_privilege", "0");
    // As in Win32, AdjustTokenPrivileges returns true even when the privilege is not held and
    // reports the failure only through ERROR_NOT_ALL_ASSIGNED. Callers must therefore check the
    // last error as well as the result.
    EXPECT_EQ(enableShutdownPrivilege(), static_cast<uint32_t>(kERROR_NOT_ALL_ASSIGNED));
    // Without the privilege the NT family refuses to restart.
    EXPECT_FALSE(ExitWindowsEx(kEWX_REBOOT | kEWX_FORCE));
    // A refused restart writes nothing to the log.
    EXPECT_EQ(restartLog(), "");
}

TEST_F(SystemTest, TokenAndPrivilegeFailures) {
    intptr_t token = 0;
    uint64_t luid = 0;
    // Only SeShutdownPrivilege is known, and its name is looked up ignoring case. A token that was
    // never opened gives ERROR_INVALID_HANDLE.
    EXPECT_FALSE(LookupPrivilegeValueA("SeDebugPrivilege", luid));
    EXPECT_TRUE(LookupPrivilegeValueA("seshutdownprivilege", luid));
    EXPECT_FALSE(AdjustTokenPrivileges(token, luid, true));  // no token opened
    EXPECT_EQ(GetLastError(), kERROR_INVALID_HANDLE);
    machine.setMachineKey("fail", "process_token");
    EXPECT_FALSE(OpenProcessToken(token));
}

TEST_F(SystemTest, NineXFamilyRestartsWithoutPrivilegeAndLogsEveryRequest) {
    machine.setMachineKey("os", "win98");
    // The 9x family needs no privilege step. Each accepted request appends one line, and without
    // kEWX_FORCE the line says force=0; rfind at position 0 tests for the prefix.
    ASSERT_TRUE(ExitWindowsEx(kEWX_REBOOT));
    ASSERT_TRUE(ExitWindowsEx(kEWX_REBOOT));
    std::string log = restartLog();
    EXPECT_EQ(log.rfind("reboot force=0 time=", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

// An accepted restart is a new boot of the notebook: the named mutexes of the
// boot before it are gone; a refused one changes nothing.
TEST_F(SystemTest, AcceptedRestartEndsTheNamedMutexesOfTheBoot) {
    machine.setMachineKey("os", "win98");
    NamedMutex before;
    ASSERT_TRUE(before.create("Tarvik"));
    ASSERT_EQ(before.wait(1), NamedMutex::Wait::Acquired);
    // With the restart fault set, the request is refused and the boot count stays at 0.
    machine.setMachineKey("fail", "restart");
    EXPECT_FALSE(ExitWindowsEx(kEWX_REBOOT));
    EXPECT_EQ(base::NotebookBootCount(machine.machineDir()), 0u);
    // An empty "fail" value clears every fault.
    machine.setMachineKey("fail", "");
    ASSERT_TRUE(ExitWindowsEx(kEWX_REBOOT));
    EXPECT_EQ(base::NotebookBootCount(machine.machineDir()), 1u);
    // `before` was never released, yet a new mutex of the same name is acquired at once: the
    // accepted restart dropped the old boot's mutexes.
    NamedMutex after;
    ASSERT_TRUE(after.create("Tarvik"));
    EXPECT_EQ(after.wait(1), NamedMutex::Wait::Acquired);
}

TEST_F(SystemTest, RestartFaultRefusesTheRequest) {
    machine.setMachineKey("os", "win95");
    machine.setMachineKey("fail", "restart");
    // The restart fault refuses both the 9x family and NT, even when the privilege is held, and
    // neither refusal is logged.
    EXPECT_FALSE(ExitWindowsEx(kEWX_REBOOT));
    machine.setMachineKey("os", "win2000");
    EXPECT_EQ(enableShutdownPrivilege(), 0u);
    EXPECT_FALSE(ExitWindowsEx(kEWX_REBOOT | kEWX_FORCE));
    EXPECT_EQ(restartLog(), "");
}

TEST_F(SystemTest, BeepsAreCountedFromTheStartOfTheMachine) {
    EXPECT_EQ(BeepCount(), 0u);
    MessageBeep(MB_BEEP_EXCLAMATION);
    MessageBeep(MB_BEEP_EXCLAMATION);
    EXPECT_EQ(BeepCount(), 2u);
    // ResetEnvironment sets the beep count back to zero.
    ResetEnvironment();
    EXPECT_EQ(BeepCount(), 0u);
}

TEST_F(SystemTest, ProgramBaseNameDropsDirectoryAndExtension) {
    EXPECT_EQ(ProgramBaseName(), "Tarvik");
    Environment environment = CurrentEnvironment();
    environment.programPath = "/opt/tools/BiosUpd.v2.exe";
    ASSERT_TRUE(InitEnvironment(environment));
    // Only the last extension is dropped, so "BiosUpd.v2.exe" gives "BiosUpd.v2", and a name with
    // no extension is kept whole.
    EXPECT_EQ(ProgramBaseName(), "BiosUpd.v2");
    environment.programPath = "/opt/tools/flashit";
    ASSERT_TRUE(InitEnvironment(environment));
    EXPECT_EQ(ProgramBaseName(), "flashit");
}

// Only a lower bound of 1 MiB (1048576 bytes) is checked, because the real total depends on the
// host.
TEST_F(SystemTest, PhysicalMemoryIsKnown) { EXPECT_GT(GlobalMemoryTotal(), 1024u * 1024u); }

}  // namespace
}  // namespace platform
