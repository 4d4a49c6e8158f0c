// The notebook's profile is checked where it is read: every bad value is an
// error naming its key, from the profile itself, from `tarvik-machine show`
// and, through the notebook interface, for the platform layer.

#include <gtest/gtest.h>

#include <string>

#include "machine/MachineConfig.h"
#include "machine/SimulatedNotebook.h"
#include "os/System.h"
#include "tests/machine/NotebookFixture.h"
#include "tools/machine/MachineReport.h"

namespace machine_test {
namespace {

// One profile key with a value its reader must reject.
struct BadValue {
    const char* key;
    const char* value;
};

// Each entry must yield exactly one problem. "restrat" is not a fault name, and a service_manager
// count must be a number.
constexpr BadValue kBadValues[] = {
    {"battery_percent", "300"},
    {"battery_percent", "101"},
    {"battery_percent", "abc"},
    {"battery_flag", "256"},
    {"ac_line", "2"},
    {"power_status", "2"},
    {"os", "win10"},
    {"os", "nt"},
    {"rom_flags", "zz"},
    {"bios_interface", "0x10000"},
    {"shutdown_privilege", "yes"},
    {"program_seconds", "3601"},
    {"program_seconds", "-3"},
    {"boot_block_size", "0x1000000"},
    {"power_loss_block", "256"},
    {"power_loss_block", "two"},
    {"program_error_block", "-1"},
    {"setup_password", "has space"},
    {"setup_password", "123456789"},
    {"fail", "program,restrat"},
    {"fail", "service_manager:x"},
};

class MachineProfileTest : public NotebookTest {
  protected:
    void SetUp() override { ASSERT_TRUE(machine.ready()); }
    const std::string& dir() const { return machine.machineDir(); }
};

TEST_F(MachineProfileTest, EveryBadValueIsAnErrorNamingItsKey) {
    for (const BadValue& bad : kBadValues) {
        SCOPED_TRACE(std::string(bad.key) + "=" + bad.value);
        machine.setMachineKey(bad.key, bad.value);
        const std::string named = std::string(bad.key) + "=" + bad.value + ": not valid";

        machine::MachineConfig config = machine::ReadMachineConfig(dir());
        ASSERT_EQ(config.problems.size(), 1u);
        // rfind(named, 0) == 0 is a prefix test: the problem text must start with "key=value: not
        // valid".
        EXPECT_EQ(config.problems[0].rfind(named, 0), 0u) << config.problems[0];
        // The notebook's own check must report exactly the same list as reading the profile.
        EXPECT_EQ(machine::TheSimulatedNotebook().profileProblems(dir()), config.problems);

        std::string out, err;
        const char* show[] = {"tarvik-machine", "show", dir().c_str()};
        // show must exit with 1, print the problem prefixed by "machine.ini: " to err and print
        // nothing to out.
        EXPECT_EQ(tarvik::machinetool::RunMachineTool(3, show, out, err), 1);
        EXPECT_NE(err.find("machine.ini: " + named), std::string::npos) << err;
        EXPECT_EQ(out, "");

        // Setting the key to empty reads as no problem, so the bad values do not pile up across
        // iterations.
        machine.setMachineKey(bad.key, "");
        EXPECT_TRUE(machine::ReadMachineConfig(dir()).problems.empty());
    }
}

// A value of 300 is rejected, not clamped: show refuses, so "300 %" never appears.
TEST_F(MachineProfileTest, AFullBatteryOutOfRangeIsNeverReadAsFull) {
    machine.setMachineKey("battery_percent", "300");
    machine::MachineConfig config = machine::ReadMachineConfig(dir());
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_NE(config.problems[0].find("battery_percent=300"), std::string::npos);
    // The value is not taken: the show tool does not print 300 %, it refuses.
    std::string out, err;
    const char* show[] = {"tarvik-machine", "show", dir().c_str()};
    EXPECT_EQ(tarvik::machinetool::RunMachineTool(3, show, out, err), 1);
    EXPECT_EQ(out.find("300 %"), std::string::npos);
}

// These edges must be accepted next to the rejected ones: battery 255 (though 101 is refused),
// program_seconds 3600 (3601 is refused) and an 8-character password (9 characters are refused).
// Each key is cleared after its check.
TEST_F(MachineProfileTest, ValidEdgeValuesAreTaken) {
    struct Good {
        const char* key;
        const char* value;
    } goods[] = {{"battery_percent", "0"},
                 {"battery_percent", "100"},
                 {"battery_percent", "255"},
                 {"ac_line", "255"},
                 {"ac_line", "0"},
                 {"power_status", "0"},
                 {"os", "WinXP"},
                 {"rom_flags", "0xFF"},
                 {"program_seconds", "3600"},
                 {"power_loss_block", "0"},
                 {"program_error_block", "255"},
                 {"setup_password", "abc12345"},
                 {"fail", "process_token, service_manager:3"}};
    for (const Good& good : goods) {
        SCOPED_TRACE(std::string(good.key) + "=" + good.value);
        machine.setMachineKey(good.key, good.value);
        EXPECT_TRUE(machine::ReadMachineConfig(dir()).problems.empty());
        machine.setMachineKey(good.key, "");
    }
}

// The platform layer gets power data from the notebook's ac_line and battery_percent keys.
// power_status=0 makes GetSystemPowerStatus fail, and fail=process_token makes OpenProcessToken
// fail.
TEST_F(MachineProfileTest, ThePlatformReadsTheKeysOnlyTheNotebookOwns) {
    machine.setMachineKey("ac_line", "0");
    machine.setMachineKey("battery_percent", "42");
    platform::SystemPowerStatus status;
    ASSERT_TRUE(platform::GetSystemPowerStatus(status));
    EXPECT_EQ(status.acLineStatus, 0);
    EXPECT_EQ(status.batteryLifePercent, 42);
    machine.setMachineKey("power_status", "0");
    EXPECT_FALSE(platform::GetSystemPowerStatus(status));
    machine.setMachineKey("fail", "process_token");
    intptr_t token = 0;
    EXPECT_FALSE(platform::OpenProcessToken(token));
}

TEST_F(MachineProfileTest, TheCreatedProfileDocumentsEveryKeyTheNotebookReads) {
    const std::string text = machine::DefaultMachineIniText();
    for (const char* key :
         {"os=", "rom_flags=", "flash_part=", "bios_interface=", "setup_password=",
          "battery_percent=", "battery_flag=", "ac_line=", "power_status=", "shutdown_privilege=",
          "program_seconds=", "boot_block_size=", "power_loss_block=", "program_error_block=",
          "fail="}) {
        // Prefixing "\n" requires each key to start a line of its own rather than appear only
        // inside another line.
        EXPECT_NE(text.find(std::string("\n") + key), std::string::npos) << key;
    }
    // Every fault name and every OS name must appear somewhere in the default text.
    for (const std::string& fault : machine::FaultNames()) {
        EXPECT_NE(text.find(fault), std::string::npos) << fault;
    }
    for (const machine::OsEntry& os : machine::OsList()) {
        EXPECT_NE(text.find(os.name), std::string::npos) << os.name;
    }
}

}  // namespace
}  // namespace machine_test
