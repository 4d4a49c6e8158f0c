// The named mutex between processes: held by a child until it dies (then
// abandoned), free after a child that released it. Children are forked.

#include <gtest/gtest.h>
#include <signal.h>

#include "os/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

using Wait = NamedMutex::Wait;

class NamedMutexProcessTest : public ::testing::Test {
  protected:
    tarvik::testing::TestMachine machine;
};

TEST_F(NamedMutexProcessTest, HeldByAnotherProcessUntilThatProcessDies) {
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    tarvik::testing::ChildProcess child;
    ASSERT_TRUE(child.startFunction([&] {
        NamedMutex held;
        char answer = held.create("Tarvik") && held.wait(0) == Wait::Acquired ? 'y' : 'n';
        if (::write(toParent[1], &answer, 1) != 1) return 1;
        char never;
        (void)::read(toChild[0], &never, 1);  // holds the mutex until killed
        return 0;
    }));
    char answer = 0;
    ASSERT_EQ(::read(toParent[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    NamedMutex mine;
    ASSERT_TRUE(mine.create("Tarvik"));
    EXPECT_EQ(mine.wait(1), Wait::Timeout);
    EXPECT_EQ(mine.wait(5000), Wait::Timeout);  // polls on the virtual clock

    ::kill(child.pid(), SIGKILL);
    EXPECT_EQ(child.waitForExit(60000), -1);
    // The lock went with the process; the holder it recorded makes the mutex
    // abandoned once, and owned by the waiter.
    EXPECT_EQ(mine.wait(1), Wait::Abandoned);
    EXPECT_TRUE(mine.owned());
    NamedMutex other;
    ASSERT_TRUE(other.create("Tarvik"));
    EXPECT_EQ(other.wait(1), Wait::Timeout);
    mine.close();
    // Released properly: the next owner finds it free.
    EXPECT_EQ(other.wait(1), Wait::Acquired);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST_F(NamedMutexProcessTest, OwnerThatEndsNormallyLeavesItFree) {
    tarvik::testing::ChildProcess child;
    ASSERT_TRUE(child.startFunction([] {
        NamedMutex held;
        return held.create("Tarvik") && held.wait(0) == Wait::Acquired ? 0 : 1;
    }));
    ASSERT_EQ(child.waitForExit(60000), 0);
    NamedMutex mine;
    ASSERT_TRUE(mine.create("Tarvik"));
    EXPECT_EQ(mine.wait(1), Wait::Acquired);
}

}  // namespace
}  // namespace platform
