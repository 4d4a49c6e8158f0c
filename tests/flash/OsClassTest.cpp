#include <gtest/gtest.h>

#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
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
        const FlashRoute& route = ChooseFlashRoute();
        EXPECT_EQ(&route, c.ntRoute ? &NtFlashRoute() : &NineXFlashRoute()) << c.os;
        EXPECT_EQ(&CurrentFlashRoute(), &route) << c.os;
    }
}

TEST(OsClass, NtRouteIsClassesThreeAndFour) {
    for (int osClass = 0; osClass <= 4; ++osClass) {
        EXPECT_EQ(IsNtRoute(osClass), osClass >= 3) << osClass;
    }
}

// The route is chosen once: a later change of the system does not move the
// program to the other route until the choice is made again.
TEST(FlashRoute, ChosenOnceAndKeptUntilReset) {
    testing::TestMachine machine;
    ASSERT_TRUE(machine.ready());
    machine.setMachineKey("os", "win98");
    EXPECT_STREQ(CurrentFlashRoute().name(), "9x");  // the first use chooses
    machine.setMachineKey("os", "win2000");
    EXPECT_STREQ(CurrentFlashRoute().name(), "9x");
    EXPECT_STREQ(ChooseFlashRoute().name(), "NT");
    machine.setMachineKey("os", "win95");
    EXPECT_STREQ(CurrentFlashRoute().name(), "NT");
    ResetFlashRoute();
    EXPECT_STREQ(CurrentFlashRoute().name(), "9x");
}

}  // namespace
}  // namespace tarvik
