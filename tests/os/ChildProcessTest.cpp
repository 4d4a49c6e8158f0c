// The tests' child processes and bounded wait (tests/support): output, exit
// codes, environment, and a child past its bound ends.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Wait.h"

namespace {

using tarvik::testing::ChildProcess;
using tarvik::testing::WaitUntil;

// Exercises the test-support child process wrapper and WaitUntil. Each test starts a child with
// start (an argument vector, here usually run through /bin/sh) or startFunction (a lambda run in a
// forked child). It then reads piped output with readAll or readLine and collects the child with
// waitForExit, whose timeout is in milliseconds. waitForExit returns the exit code, 127 for a
// program that could not be run, and -1 for a child that had to be killed; afterwards running() is
// false. WaitUntil polls a condition until it holds or its deadline passes.
TEST(ChildProcess, KeepsOutputAndExitCode) {
    // Each row runs one script and checks the exact captured text and exit code; the row name
    // labels failures through SCOPED_TRACE.
    struct Case {
        const char* name;
        std::string script;
        // pipeStdout captures stdout and stderrToStdout sends stderr into the same pipe;
        // environment entries are NAME=value strings added to what the child inherits.
        ChildProcess::Options options;
        // In the first row "err" goes to the uncaptured stderr, so only "out\n" is expected, with
        // exit code 3.
        std::string output;
        int exitCode;
    } cases[] = {
        {"stdout only", "echo out; echo err >&2; exit 3", {.pipeStdout = true}, "out\n", 3},
        {"stdout and stderr",
         "echo out; echo err >&2",
         {.pipeStdout = true, .stderrToStdout = true},
         "out\nerr\n",
         0},
        {"environment added",
         "echo \"$TARVIK_CHILD_A-$HOME\"",
         {.pipeStdout = true, .environment = {"TARVIK_CHILD_A=one"}},
         "one-" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "\n",
         0},
        {"environment replaced",
         "echo \"$HOME\"",
         {.pipeStdout = true, .environment = {"HOME=/elsewhere"}},
         "/elsewhere\n",
         0},
    };
    // The added-environment row expects the test's own HOME (empty if unset) because inherited
    // variables stay; the replaced row shows that an entry with an existing name overrides it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        // ASSERT ends the whole test on a failed start, skipping the remaining rows.
        ASSERT_TRUE(child.start({"/bin/sh", "-c", c.script}, c.options));
        // Output is read to the end of the pipe before the exit is collected.
        EXPECT_EQ(child.readAll(std::chrono::seconds(30)), c.output);
        EXPECT_EQ(child.waitForExit(30000), c.exitCode);
        EXPECT_FALSE(child.running());
    }
}

TEST(ChildProcess, ReadsLineByLine) {
    ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "echo first; echo second"}, {.pipeStdout = true}));
    // readLine returns a line without its trailing newline.
    EXPECT_EQ(child.readLine(30000), "first");
    EXPECT_EQ(child.readLine(30000), "second");
    // Once the pipe has closed, readLine returns an empty string.
    EXPECT_EQ(child.readLine(30000), "") << "the pipe closed";
    EXPECT_EQ(child.waitForExit(30000), 0);
}

TEST(ChildProcess, ProgramThatCannotStartEndsWith127) {
    ChildProcess child;
    // start succeeds even for a missing program; the failure only shows as exit code 127.
    ASSERT_TRUE(child.start({"/nonexistent/tarvik-no-such-program"}));
    EXPECT_EQ(child.waitForExit(30000), 127);
}

TEST(ChildProcess, ChildPastItsBoundIsKilledAndCollected) {
    ChildProcess child;
    // The script ignores SIGTERM and loops forever, so it can only end by a signal it cannot
    // ignore.
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "trap '' TERM; while :; do sleep 1; done"}));
    const pid_t pid = child.pid();
    // The 200 ms bound runs out while the child still loops, so waitForExit ends it and returns -1
    // instead of an exit code.
    EXPECT_EQ(child.waitForExit(200), -1);
    EXPECT_FALSE(child.running());
    // Collected: no child of that id is left to wait for.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    // ECHILD shows waitForExit already reaped the child, so no zombie is left behind.
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, ForkedFunctionEndsWithItsResult) {
    for (const int result : {0, 5}) {
        ChildProcess child;
        // The lambda's return value becomes the forked child's exit code; the nonzero 5 checks
        // that it is passed through unchanged.
        ASSERT_TRUE(child.startFunction([result] { return result; }));
        EXPECT_EQ(child.waitForExit(30000), result);
    }
}

TEST(WaitUntil, TrueOnceTheConditionHoldsFalseAtTheDeadline) {
    std::atomic<bool> set{false};
    // The flag is set after 50 ms, far inside the 30 s deadline, so WaitUntil should return true
    // soon after.
    std::thread setter([&set] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        set = true;
    });
    EXPECT_TRUE(WaitUntil([&set] { return set.load(); }, std::chrono::seconds(30)));
    setter.join();

    int checks = 0;
    // With a 50 ms deadline and a 10 ms interval the condition is checked at once and after each
    // sleep, about 50 / 10 + 1 = 6 times; the bounds 2 to 7 leave room for scheduling.
    EXPECT_FALSE(WaitUntil(
        [&checks] {
            ++checks;
            return false;
        },
        std::chrono::milliseconds(50), std::chrono::milliseconds(10)));
    EXPECT_GE(checks, 2) << "checked at once and again after the sleep";
    EXPECT_LE(checks, 7) << "sleeps between checks";
}

}  // namespace
