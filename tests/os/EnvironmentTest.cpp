/*
 * Tests DefaultMachineDir and InitEnvironment. DefaultMachineDir uses TARVIK_MACHINE when it is
 * set and nonempty, else $HOME/.local/share/tarvik/machine. InitEnvironment takes a machine
 * directory, program path, clock and notebook. On success it makes that environment current and
 * creates the directory with rom.bin and windows/system32/drivers; in the failing cases shown, the
 * current environment is left with an empty machine directory. ScopedVariable keeps variable
 * changes from reaching later tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // The old value is saved first, with an absent variable left as nullopt, so the destructor can
    // restore it; a null value unsets the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        // A variable that was absent is unset again instead of being set to an empty string.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // literal.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(EnvironmentTest, DefaultMachineDirectoryFollowsTheVariableElseHome) {
    ScopedVariable home("HOME", "/home/tester");
    {
        ScopedVariable machine("TARVIK_MACHINE", "/srv/notebook");
        EXPECT_EQ(DefaultMachineDir(), "/srv/notebook");
    }
    {
        // An empty TARVIK_MACHINE is treated like an unset one.
        ScopedVariable machine("TARVIK_MACHINE", "");
        EXPECT_EQ(DefaultMachineDir(), "/home/tester/.local/share/tarvik/machine");
    }
    ScopedVariable machine("TARVIK_MACHINE", nullptr);
    EXPECT_EQ(DefaultMachineDir(), "/home/tester/.local/share/tarvik/machine");
}

TEST(EnvironmentTest, AMissingMachineDirectoryIsCreatedWithItsRom) {
    tarvik::testing::TestMachine scratch;
    std::string dir = scratch.workDir() + "/new/machine";
    // The clock given to InitEnvironment becomes CurrentClock.
    base::VirtualClock clock;
    ASSERT_TRUE(InitEnvironment(
        Environment{dir, "/opt/Tarvik.exe", &clock, &machine::TheSimulatedNotebook()}));
    EXPECT_EQ(CurrentEnvironment().machineDir, dir);
    EXPECT_EQ(&base::CurrentClock(), &clock);
    EXPECT_TRUE(fs::is_regular_file(dir + "/rom.bin"));
    EXPECT_TRUE(fs::is_directory(dir + "/windows/system32/drivers"));
}

TEST(EnvironmentTest, WithoutAMachineDirectoryNothingIsInstalled) {
    tarvik::testing::TestMachine scratch;
    base::Notebook* notebook = &machine::TheSimulatedNotebook();
    // An empty machine directory fails; the null clock leaves CurrentClock as the system clock.
    EXPECT_FALSE(InitEnvironment(Environment{"", "/opt/Tarvik.exe", nullptr, notebook}));
    EXPECT_EQ(CurrentEnvironment().machineDir, "");
    EXPECT_NE(dynamic_cast<base::SystemClock*>(&base::CurrentClock()), nullptr);

    scratch.writeFile("blocker", "a file, not a directory");
    // A directory cannot be created beneath a regular file, so this fails too.
    EXPECT_FALSE(InitEnvironment(
        Environment{scratch.workDir() + "/blocker/machine", "", nullptr, notebook}));
    EXPECT_EQ(CurrentEnvironment().machineDir, "");

    // Without a notebook behind it a machine directory is not set up either.
    std::string dir = scratch.workDir() + "/unwired/machine";
    EXPECT_FALSE(InitEnvironment(Environment{dir, "", nullptr, nullptr}));
    EXPECT_EQ(CurrentEnvironment().machineDir, "");
    // Without a notebook, not even part of the directory path is created.
    EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace platform
