// The packaged program Tarvik.exe (the built program, "QUILLMAR", CR LF and the
// demo image) run in console mode on a temporary simulated notebook, answered
// through standard input.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/DriverFile.h"
#include "platform/NamedMutex.h"
#include "platform/Profile.h"
#include "tests/support/TestMachine.h"
#include "machine/images/ImageBuilder.h"
#include "tools/package/Package.h"

namespace tarvik::testing {
namespace {

constexpr char kConfirmationEnd[] = "Are you sure to update BIOS ?";
constexpr char kRomListLine[] = "[ROM BIOS Information] BIOS Version";

class PackagedProgram : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef TARVIK_PROGRAM_FILE
        GTEST_SKIP() << "the program is not part of this build";
#else
        ASSERT_TRUE(machine_.ready());
        image_ = imagebuilder::BuildDemoImage();
        // The load reads a package only as far as the ROM size and 2 MiB.
        std::error_code sizeError;
        const auto programBytes = std::filesystem::file_size(TARVIK_PROGRAM_FILE, sizeError);
        ASSERT_FALSE(sizeError) << TARVIK_PROGRAM_FILE;
        if (programBytes + 10 + image_.size() > image_.size() + 0x200000) {
            GTEST_SKIP() << "the program of this build (" << programBytes
                         << " bytes, instrumented) is too large to carry an image";
        }
        WriteBytes(Work("demo.bin"), image_);
        std::string error;
        ASSERT_TRUE(
            package::WritePackage(TARVIK_PROGRAM_FILE, Work("demo.bin"), Work("Tarvik.exe"), error))
            << error;
        WriteDriver("flash.sys");
        WriteDriver("TKVXD.VXD");
        WriteText("setting.txt", "#SHOWLOGO=0#");
        romBefore_ = Rom();
#endif
    }

    std::string Work(const std::string& name) const { return machine_.workDir() + "/" + name; }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    void WriteText(const std::string& name, const std::string& text) {
        machine_.writeFile(name, text);
    }
    void WriteDriver(const std::string& name) {
        WriteBytes(Work(name), machine::DriverFileContent(name));
    }

    std::vector<uint8_t> Rom() const {
        std::ifstream file(machine_.machineDir() + "/rom.bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // Runs ./Tarvik.exe in the working directory with the answers on standard
    // input; returns what it printed. status_ holds the exit status.
    std::string Run(const std::string& answers, const std::string& args = "") {
        WriteText("answers.txt", answers);
        const std::string command = "cd '" + machine_.workDir() +
                                    "' && TARVIK_UI=console TARVIK_MACHINE='" +
                                    machine_.machineDir() + "' timeout 120 ./Tarvik.exe " + args +
                                    " <answers.txt >output.txt 2>&1";
        status_ = std::system(command.c_str());
        std::ifstream in(Work("output.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TestMachine machine_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> romBefore_;
    int status_ = -1;
};

TEST_F(PackagedProgram, FullUpdateProgramsTheCarriedImage) {
    const std::string out = Run("OK\nNo\n");
    EXPECT_EQ(status_, 0) << out;
    EXPECT_TRUE(Has(out, kConfirmationEnd)) << out;
    EXPECT_TRUE(Has(out, "[Program Status] Programming.........")) << out;
    EXPECT_TRUE(Has(out, "[Program Status] Program BIOS OK !!!!!!")) << out;
    EXPECT_TRUE(Has(out, "== Program Successfully ==")) << out;
    EXPECT_TRUE(Has(out, "[ROM BIOS Information] BIOS Version   :  V3.3")) << out;
    EXPECT_EQ(Rom(), image_);
}

TEST_F(PackagedProgram, SecondRunAsksAboutTheReleaseDate) {
    Run("OK\nNo\n");
    ASSERT_EQ(Rom(), image_);
    const std::string out = Run("OK\nCancel\n");
    EXPECT_TRUE(Has(out, "The current BIOS is newer than your binary file")) << out;
    EXPECT_FALSE(Has(out, "Programming.........")) << out;
    EXPECT_EQ(Rom(), image_);
}

TEST_F(PackagedProgram, CancelAtTheConfirmationLeavesTheRom) {
    const std::string out = Run("Cancel\n");
    EXPECT_EQ(status_, 0);
    EXPECT_TRUE(Has(out, kConfirmationEnd)) << out;
    EXPECT_FALSE(Has(out, "Programming.........")) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

struct StartupFailureCase {
    const char* name;
    const char* machineKey;
    const char* machineValue;
    bool withoutDriver;
    const char* setting;
    const char* answers;
    const char* box;
};

class PackagedStartupFailure : public PackagedProgram,
                               public ::testing::WithParamInterface<StartupFailureCase> {};

TEST_P(PackagedStartupFailure, ShowsItsBoxAndNoWindowAndNoRun) {
    const StartupFailureCase& c = GetParam();
    if (c.withoutDriver) std::remove(Work("flash.sys").c_str());
    if (c.machineKey) machine_.setMachineKey(c.machineKey, c.machineValue);
    if (c.setting) WriteText("setting.txt", c.setting);
    const std::string out = Run(c.answers);
    EXPECT_EQ(status_, 0) << out;
    EXPECT_TRUE(Has(out, c.box)) << out;
    EXPECT_FALSE(Has(out, kRomListLine)) << out;
    EXPECT_FALSE(Has(out, kConfirmationEnd)) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackagedStartupFailure,
    ::testing::Values(StartupFailureCase{"DriverMissing", nullptr, nullptr, true, nullptr, "",
                                         "Open Driver\nDevice Driver Open Fail !"},
                      StartupFailureCase{"RomInfo", "fail", "rom_info", false, nullptr, "",
                                         "Open Driver\nGet ROM Info Fail !"},
                      StartupFailureCase{"PasswordRefused", "setup_password", "abc", false,
                                         "#SHOWLOGO=0# #CHECKPASSWORD=1#", "wrong\n",
                                         "Check Password\nPassword Check Error !"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PackagedProgram, PasswordAcceptedGoesOnToTheUpdate) {
    machine_.setMachineKey("setup_password", "abc");
    WriteText("setting.txt", "#SHOWLOGO=0# #CHECKPASSWORD=1#");
    const std::string out = Run("abc\nCancel\n");
    EXPECT_TRUE(Has(out, "== Password Check ==")) << out;
    EXPECT_FALSE(Has(out, "Password Check Error !")) << out;
    EXPECT_TRUE(Has(out, kConfirmationEnd)) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(PackagedProgram, SecondInstanceShowsNoWindow) {
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);
    const std::string out = Run("");
    EXPECT_EQ(status_, 0);
    EXPECT_TRUE(Has(out, "Tarvik have been running !")) << out;
    EXPECT_FALSE(Has(out, kRomListLine)) << out;
    EXPECT_FALSE(Has(out, kConfirmationEnd)) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(PackagedProgram, UsageShowsTheTextAndNothingElse) {
    const std::string out = Run("", "'/?'");
    EXPECT_EQ(status_, 0);
    EXPECT_TRUE(Has(out, " Tarvik [ option ] [FileName] ")) << out;
    EXPECT_FALSE(Has(out, kRomListLine)) << out;
    EXPECT_FALSE(Has(out, kConfirmationEnd)) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

// The logo window has no caption and no text: the console prints nothing for
// it (no empty heading), and the program waits its two seconds.
TEST_F(PackagedProgram, LogoOnlyWithoutShowLogoZero) {
    const std::string emptyHeading = "==  ==";
    EXPECT_FALSE(Has(Run("Cancel\n"), emptyHeading));
    WriteText("setting.txt", "");
    const auto started = std::chrono::steady_clock::now();
    const std::string out = Run("Cancel\n");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(Has(out, emptyHeading)) << out;
    EXPECT_TRUE(Has(out, kConfirmationEnd)) << out;
    EXPECT_GE(elapsed, std::chrono::milliseconds(2000)) << "the logo's pause";
}

// An empty line at "Program Successfully" is Enter: it presses the button that
// has the focus, "Yes", and so asks for the restart, as in the window.
TEST_F(PackagedProgram, EnterAtProgramSuccessfullyRestarts) {
    const std::string out = Run("OK\n\n");
    EXPECT_TRUE(Has(out, "== Program Successfully ==")) << out;
    EXPECT_EQ(Rom(), image_);
    std::ifstream log(machine_.machineDir() + "/restart.log");
    std::string line;
    EXPECT_TRUE(std::getline(log, line) && !line.empty()) << "no restart was requested\n" << out;
}

}  // namespace
}  // namespace tarvik::testing
