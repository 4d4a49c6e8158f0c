/*
 * RestartSystem runs on a fresh TestMachine whose machine keys set the OS, whether the shutdown
 * privilege is granted, and a fault. The test then checks the return value, the one box shown and
 * the lines of the machine's restart.log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestMachine.h"
#include "update/RestartSystem.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

// A missing log gives an empty list, since the first getline fails at once.
std::vector<std::string> RestartLog(const testing::TestMachine& machine) {
    std::ifstream file(machine.machineDir() + "/restart.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// NT cases log a forced reboot, and a missing privilege or failing call returns 0 with a "Tarvik"
// box naming that call. 9x cases log force=0 whatever the privilege, and a failed restart there
// still returns 1 with no box and no line.
TEST(RestartSystem, BothRoutesAndTheirFailures) {
    struct Case {
        const char* os;
        const char* privilege;
        const char* fault;
        int result;
        const char* box;        // empty: none
        const char* logPrefix;  // empty: no line
    };
    const Case cases[] = {
        {"win2000", "1", "", 1, "", "reboot force=1 "},
        {"nt351", "1", "", 1, "", "reboot force=1 "},
        {"win2000", "0", "", 0, "AdjustTokenPrivileges", ""},
        {"win2000", "1", "process_token", 0, "OpenProcessToken", ""},
        {"win2000", "1", "restart", 0, "ExitWindowsEx", ""},
        {"win98", "1", "", 1, "", "reboot force=0 "},
        {"win95", "0", "", 1, "", "reboot force=0 "},
        {"win98", "1", "restart", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.os) + " " + c.fault);
        testing::TestMachine machine;
        ASSERT_TRUE(machine.ready());
        machine.setMachineKey("os", c.os);
        machine.setMachineKey("shutdown_privilege", c.privilege);
        machine.setMachineKey("fail", c.fault);
        EXPECT_EQ(RestartSystem(), c.result);
        const auto& boxes = machine.desktop().boxes();
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Tarvik");
            EXPECT_EQ(boxes[0].type, platform::kMB_OK);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        const std::vector<std::string> log = RestartLog(machine);
        if (*c.logPrefix) {
            ASSERT_EQ(log.size(), 1u);
            // rfind with position 0 only matches at the start, so only the prefix of the line is
            // checked.
            EXPECT_EQ(log[0].rfind(c.logPrefix, 0), 0u) << log[0];
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

// Two calls give two log lines, so a repeated request is carried out again, not dropped.
TEST(RestartSystem, EveryRequestIsMade) {
    testing::TestMachine machine;
    ASSERT_TRUE(machine.ready());
    EXPECT_EQ(RestartSystem(), 1);
    EXPECT_EQ(RestartSystem(), 1);
    EXPECT_EQ(RestartLog(machine).size(), 2u);
}

}  // namespace
}  // namespace tarvik
