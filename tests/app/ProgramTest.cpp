// Runs the built program on a terminal-like pipe, as a user would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AppFixture.h"
#include "base/Profile.h"
#include "core/UsageText.h"
#include "os/NamedMutex.h"
#include "window/TabStops.h"

namespace tarvik::testing {
namespace {

// Runs the built program file. When the build does not define its path, every test here is
// skipped.
class Program : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
#ifdef TARVIK_PROGRAM_FILE
        program_ = TARVIK_PROGRAM_FILE;
#else
        GTEST_SKIP() << "the program is not part of this build";
#endif
    }

    // Runs the program with args and no input; returns what it printed.
    std::string Run(const std::string& args) {
        // Output goes to a file in the work directory, with stderr merged and no input.
        // TARVIK_MACHINE points the program at the fixture's machine directory. Arguments are
        // inserted as given, so callers quote them, as "'/?'" does.
        const std::string output = WorkDir() + "/output.txt";
        const std::string command = "TARVIK_MACHINE='" + MachineDir() + "' '" + program_ + "' " +
                                    args + " </dev/null >'" + output + "' 2>&1";
        // Keeps the raw result of std::system; the tests only compare it with 0.
        status_ = std::system(command.c_str());
        std::ifstream in(output, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string program_;
    int status_ = -1;
};

TEST_F(Program, UsagePrintsTheUsageText) {
    const std::string printed = Run("'/?'");
    EXPECT_EQ(status_, 0);
    // Checking rfind at position 0 means the output must start with the name line, followed by the
    // usage text with its tabs expanded.
    EXPECT_EQ(printed.rfind("Tarvik\n" + platform::ExpandTabs(UsageText()), 0), 0u) << printed;
}

TEST_F(Program, SecondInstanceSaysSoBeforeTheUsage) {
    // Holding the "Tarvik" mutex in the test process makes the program behave as a second
    // instance.
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);
    const std::string printed = Run("'/?'");
    const size_t running = printed.find("Tarvik have been running !");
    const size_t usage = printed.find(platform::ExpandTabs(UsageText()));
    ASSERT_NE(running, std::string::npos) << printed;
    ASSERT_NE(usage, std::string::npos) << printed;
    // The notice about the running instance must come before the usage text.
    EXPECT_LT(running, usage);
}

// Every file of dir with its size and time of change.
std::string DirectoryState(const std::string& dir) {
    std::string state;
    std::error_code error;
    // Passing an error code means a failure to open the directory is stored instead of thrown, and
    // the listing stays empty.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
        state += entry.path().string();
        if (entry.is_regular_file()) {
            state += " " + std::to_string(entry.file_size()) + " " +
                     std::to_string(entry.last_write_time().time_since_epoch().count());
        }
        state += "\n";
    }
    return state;
}

// A profile value of 300 for battery_percent must end the start with a non-zero status and a
// message naming the file, the key and the value. Comparing the listing of names, sizes and write
// times before and after shows that the machine directory was not changed.
TEST_F(Program, ABadProfileValueEndsTheStartNamingFileAndKey) {
    const std::string ini = MachineDir() + "/machine.ini";
    ASSERT_TRUE(base::WriteIniString("machine", "battery_percent", "300", ini));
    const std::string before = DirectoryState(MachineDir());
    const std::string printed = Run("");
    EXPECT_NE(status_, 0);
    EXPECT_NE(printed.find("Tarvik: " + ini + ": battery_percent=300: not valid"),
              std::string::npos)
        << printed;
    EXPECT_EQ(DirectoryState(MachineDir()), before);
}

}  // namespace
}  // namespace tarvik::testing
