#include <gtest/gtest.h>

#include "flash/FlashChannel.h"
#include "tests/support/TestMachine.h"

namespace tarvik {
namespace {

TEST(OsClass, EverySystemOfTheProfile) {
    struct Case {
        const char* os;
        int osClass;
        bool ntRoute;
    };
    const Case cases[] = {
        {"win32s", 0, false}, {"win95", 1, false}, {"win98", 2, false},  {"winme", 2, false},
        {"nt351", 4, true},   {"nt4", 3, true},    {"win2000", 3, true}, {"winxp", 3, true},
    };
    testing::TestMachine machine;
    ASSERT_TRUE(machine.ready());
    for (const Case& c : cases) {
        machine.setMachineKey("os", c.os);
        EXPECT_EQ(GetOsClass(), c.osClass) << c.os;
        EXPECT_EQ(OnNtRoute(), c.ntRoute) << c.os;
    }
}

TEST(OsClass, NtRouteIsClassesThreeAndFour) {
    for (int osClass = 0; osClass <= 4; ++osClass) {
        EXPECT_EQ(IsNtRoute(osClass), osClass >= 3) << osClass;
    }
}

}  // namespace
}  // namespace tarvik
