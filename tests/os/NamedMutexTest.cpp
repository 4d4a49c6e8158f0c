/*
 * Tests NamedMutex within one process. Handles created with the same name share one mutex; wait
 * returns Acquired, Timeout or Failed, and close releases ownership to another handle. Waits run
 * on the TestMachine's virtual clock, so a timeout advances it.
 */
#include <gtest/gtest.h>

#include "os/NamedMutex.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

using Wait = NamedMutex::Wait;

class NamedMutexTest : public ::testing::Test {
  protected:
    tarvik::testing::TestMachine machine;
};

TEST_F(NamedMutexTest, FirstOwnerAcquiresSecondHandleTimesOut) {
    NamedMutex first, second;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_TRUE(second.create("Tarvik"));
    EXPECT_EQ(first.wait(1), Wait::Acquired);
    // Waiting again on a mutex the handle already owns succeeds at once.
    EXPECT_EQ(first.wait(1), Wait::Acquired);  // owning it already
    uint64_t before = machine.clock().nowMs();
    EXPECT_EQ(second.wait(1), Wait::Timeout);
    // The 1 ms timeout moves the virtual clock by at least 1 ms.
    EXPECT_GE(machine.clock().nowMs() - before, 1u);
    EXPECT_EQ(second.wait(0), Wait::Timeout);

    first.close();
    EXPECT_EQ(second.wait(1), Wait::Acquired);
    EXPECT_TRUE(second.owned());
}

TEST_F(NamedMutexTest, NamesAreSeparateMutexes) {
    NamedMutex tarvik, other;
    ASSERT_TRUE(tarvik.create("Tarvik"));
    ASSERT_TRUE(other.create("Global\\Other"));
    EXPECT_EQ(tarvik.wait(1), Wait::Acquired);
    EXPECT_EQ(other.wait(1), Wait::Acquired);
}

TEST_F(NamedMutexTest, UncreatedOrUnnamedMutexFails) {
    NamedMutex mutex;
    // Before a successful create, or after create("") fails, wait reports Failed, not Timeout.
    EXPECT_EQ(mutex.wait(1), Wait::Failed);
    EXPECT_FALSE(mutex.create(""));
    EXPECT_EQ(mutex.wait(1), Wait::Failed);
}

}  // namespace
}  // namespace platform
