// The packaged program Tarvik.exe (the built program, "QUILLMAR", CR LF and the
// demo image) run in console mode on a temporary simulated notebook, answered
// through standard input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Profile.h"
#include "machine/DriverFile.h"
#include "machine/images/ImageBuilder.h"
#include "os/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wait.h"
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
        return RunIn(machine_.workDir(), "Tarvik.exe", answers, args);
    }
    // The same with the program file in dir, started from there.
    std::string RunIn(const std::string& dir, const std::string& program,
                      const std::string& answers, const std::string& args = "") {
        WriteText("answers.txt", answers);
        const std::string command = "cd '" + dir + "' && TARVIK_UI=console TARVIK_MACHINE='" +
                                    machine_.machineDir() + "' timeout 120 ./" + program + " " +
                                    args + " <'" + Work("answers.txt") + "' >'" +
                                    Work("output.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        status_ = raw;
        exitCode_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(Work("output.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What "tarvik-machine show" prints about the notebook.
    std::string Show() {
        const std::string command = "'" TARVIK_BUILD_DIR "/tarvik-machine' show '" +
                                    machine_.machineDir() + "' >'" + Work("show.txt") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(Work("show.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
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
    int exitCode_ = -1;  // the program's exit status, -1 when it did not exit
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
    EXPECT_EQ(exitCode_, 1) << "nothing was changed";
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
    EXPECT_EQ(exitCode_, 1) << "nothing was changed\n" << out;
    EXPECT_TRUE(Has(out, c.box)) << out;
    if (c.withoutDriver) {
        EXPECT_TRUE(Has(out, "Driver file not found: flash.sys")) << out;
    }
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
    EXPECT_EQ(exitCode_, 1) << "nothing was changed";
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

// The exit status tells scripts what became of the ROM: 0 programmed and
// verified (or nothing asked of the flash), 1 nothing changed, 2 the ROM may
// have changed and is not verified.
struct ExitStatusCase {
    const char* name;
    const char* machineKey;
    const char* machineValue;
    const char* setting;
    const char* args;
    const char* answers;
    int status;
    bool romUnchanged;
};

class PackagedExitStatus : public PackagedProgram,
                           public ::testing::WithParamInterface<ExitStatusCase> {};

TEST_P(PackagedExitStatus, TellsWhatBecameOfTheRom) {
    const ExitStatusCase& c = GetParam();
    if (c.machineKey) machine_.setMachineKey(c.machineKey, c.machineValue);
    if (c.setting) WriteText("setting.txt", c.setting);
    const std::string out = Run(c.answers, c.args);
    EXPECT_EQ(exitCode_, c.status) << out;
    if (c.romUnchanged) {
        EXPECT_EQ(Rom(), romBefore_);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackagedExitStatus,
    ::testing::Values(
        ExitStatusCase{"ProgrammedAndVerified", nullptr, nullptr, nullptr, "", "OK\nNo\n", 0,
                       false},
        ExitStatusCase{"Cancelled", nullptr, nullptr, nullptr, "", "Cancel\n", 1, true},
        ExitStatusCase{"WrongPassword", "setup_password", "abc", "#SHOWLOGO=0# #CHECKPASSWORD=1#",
                       "", "wrong\n", 1, true},
        ExitStatusCase{"ProgramCallRefused", "fail", "program", nullptr, "", "OK\n", 1, true},
        ExitStatusCase{"ProgramCallFailsPartWay", "program_error_block", "4", nullptr, "", "OK\n",
                       2, false},
        ExitStatusCase{"DriverFails", "fail", "driver_open", nullptr, "", "", 1, true},
        ExitStatusCase{"ReadBackFails", "fail", "program_stale", nullptr, "", "OK\n", 2, false},
        ExitStatusCase{"Help", nullptr, nullptr, nullptr, "'/?'", "", 0, true},
        ExitStatusCase{"UnknownOption", nullptr, nullptr, nullptr, "--version", "", 1, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Items that fit no rule change nothing, and the user is told which.
TEST_F(PackagedProgram, IgnoredSettingItemsAreNamed) {
    WriteText("setting.txt", "#SHOWLOGO=0# #KEEPDMIDATA = 1# #=yes#");
    const std::string out = Run("Cancel\n");
    EXPECT_TRUE(Has(out, "setting.txt: item ignored, it fits no rule: #KEEPDMIDATA = 1#")) << out;
    EXPECT_TRUE(Has(out, "[Program Status] Setting ignored: #KEEPDMIDATA = 1#")) << out;
    EXPECT_TRUE(Has(out, "[Program Status] Setting ignored: #=yes#")) << out;
    EXPECT_FALSE(Has(out, "Setting ignored: #SHOWLOGO=0#")) << out;
}

TEST_F(PackagedProgram, AnUnknownOptionShowsTheUsageAndRunsNothing) {
    const std::string out = Run("", "--version");
    EXPECT_TRUE(Has(out, " Tarvik [ option ] [FileName] ")) << out;
    EXPECT_FALSE(Has(out, kRomListLine)) << out;
    EXPECT_FALSE(Has(out, "Programming")) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

// On a terminal, what was typed during the logo does not answer the
// confirmation: the answer typed after it appeared does.
TEST_F(PackagedProgram, LinesTypedBeforeTheConfirmationDoNotAnswerIt) {
    WriteText("setting.txt", "");  // the logo shows for two seconds
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const std::string output = Work("terminal-output.txt");
    tarvik::testing::ChildProcess child;
    ASSERT_TRUE(child.startFunction([&] {
        const int in = ::open(terminal.c_str(), O_RDWR);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
            ::chdir(machine_.workDir().c_str()) != 0) {
            return 126;
        }
        ::setenv("TARVIK_UI", "console", 1);
        ::setenv("TARVIK_MACHINE", machine_.machineDir().c_str(), 1);
        ::execl("./Tarvik.exe", "./Tarvik.exe", static_cast<char*>(nullptr));
        return 127;
    }));
    const std::string early = "OK\n";  // typed at once, long before the question
    EXPECT_EQ(::write(master, early.data(), early.size()), ssize_t(early.size()));
    const bool asked =
        tarvik::testing::WaitUntil([&] { return Has(ReadText(output), "[OK] [Cancel]"); },
                                   std::chrono::seconds(60), std::chrono::milliseconds(20));
    const std::string answer = "Cancel\n";
    EXPECT_EQ(::write(master, answer.data(), answer.size()), ssize_t(answer.size()));
    const int exitCode = child.waitForExit(60000);
    ::close(master);
    const std::string out = ReadText(output);
    ASSERT_TRUE(asked) << out;
    EXPECT_EQ(exitCode, 1) << "the program did not end with 1 (-1: it did not end)\n" << out;
    EXPECT_FALSE(Has(out, "Programming")) << out;
    EXPECT_EQ(Rom(), romBefore_);
}

// The backup's restore package puts the old BIOS back through the normal run,
// with its checks and the question about the older release date.
TEST_F(PackagedProgram, RestorePackageBringsTheOldBiosBack) {
    const std::string updated = Run("OK\nNo\n");
    ASSERT_EQ(exitCode_, 0) << updated;
    ASSERT_EQ(Rom(), image_);
    const std::string backupDir = Work("backup");
    const std::filesystem::path package = backupDir + "/QN-031501-3100.exe";
    ASSERT_TRUE(std::filesystem::exists(package)) << updated;
    EXPECT_NE(std::filesystem::status(package).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    const std::string restored = RunIn(backupDir, package.filename().string(), "OK\nOK\nNo\n");
    EXPECT_EQ(exitCode_, 0) << restored;
    EXPECT_TRUE(Has(restored, "The current BIOS is newer than your binary file")) << restored;
    EXPECT_TRUE(Has(restored, "[Program Status] Program BIOS OK !!!!!!")) << restored;
    EXPECT_TRUE(Has(restored, "[ROM BIOS Information] BIOS Version   :  V3.1")) << restored;
    EXPECT_EQ(Rom(), romBefore_);
    const std::string shown = Show();
    EXPECT_TRUE(Has(shown, "\nboots: yes\n")) << shown;
    EXPECT_TRUE(Has(shown, "V3.1")) << shown;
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

// The notebook as strict as hardware: a power loss while the program writes
// the ROM, the notebook afterwards, and the program on it.
class PackagedPowerLoss : public PackagedProgram {
  protected:
    bool Bytes(const std::vector<uint8_t>& rom, size_t from, size_t to,
               const std::vector<uint8_t>& like) const {
        return rom.size() == like.size() &&
               std::equal(rom.begin() + from, rom.begin() + to, like.begin() + from);
    }
    static bool Erased(const std::vector<uint8_t>& rom, size_t from, size_t to) {
        return std::all_of(rom.begin() + from, rom.begin() + to,
                           [](uint8_t b) { return b == 0xFF; });
    }
};

TEST_F(PackagedPowerLoss, TornRomBootsToRecoveryAndASecondRunBringsItBack) {
    machine_.setMachineKey("fail", "power_loss");
    const std::string lost = Run("OK\n");
    EXPECT_NE(status_, 0) << "the process ended with the power";
    EXPECT_TRUE(Has(lost, "[Program Status] Programming.........")) << lost;
    EXPECT_FALSE(Has(lost, "Program BIOS OK")) << lost;
    const std::vector<uint8_t> torn = Rom();
    EXPECT_TRUE(Bytes(torn, 0, 0x40000, image_)) << "new";
    EXPECT_TRUE(Erased(torn, 0x40000, 0x50000)) << "erased";
    EXPECT_TRUE(Bytes(torn, 0x50000, torn.size(), romBefore_)) << "old, with the boot block";
    EXPECT_TRUE(Has(Show(), "\nboots: recovery (flash write interrupted at 0x40000)\n")) << Show();
    // The run that lost the power left its started line, and no end.
    const std::string historyPath = Work("backup/history.txt");
    std::string history = ReadText(historyPath);
    EXPECT_TRUE(Has(history, "| started | old QN V3.1 03/15/01 0x3100 | new QN V3.3 07/09/01"))
        << history;
    EXPECT_TRUE(Has(history, "| backup QN-031501-3100.bin\n")) << history;
    EXPECT_FALSE(Has(history, "| ended |")) << history;

    machine_.setMachineKey("fail", "");
    // The power loss ended the process that held the instance lock: the next
    // start runs at once.
    const std::string again = Run("OK\nNo\n");
    EXPECT_EQ(status_, 0) << again;
    EXPECT_FALSE(Has(again, "Tarvik have been running !")) << again;
    EXPECT_TRUE(Has(again, "[Program Status] Program BIOS OK !!!!!!")) << again;
    EXPECT_EQ(Rom(), image_);
    const std::string shown = Show();
    EXPECT_TRUE(Has(shown, "\nboots: yes\n")) << shown;
    EXPECT_TRUE(Has(shown, "version:") && Has(shown, "V3.3")) << shown;
    // The second run kept the torn ROM it replaced.
    bool tornKept = false;
    std::string backups;
    for (const auto& entry : std::filesystem::directory_iterator(Work("backup"))) {
        std::ifstream file(entry.path(), std::ios::binary);
        const bool tornBackup =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}) == torn;
        tornKept |= tornBackup;
        backups += entry.path().filename().string() + "\n";
        // Nothing offers to put the torn ROM back; the good one keeps its package.
        if (tornBackup) {
            EXPECT_FALSE(std::filesystem::exists(
                std::filesystem::path(entry.path()).replace_extension(".exe")));
        }
    }
    EXPECT_TRUE(tornKept) << backups << again;
    EXPECT_TRUE(std::filesystem::exists(Work("backup/QN-031501-3100.exe"))) << backups;
    // The repair names the BIOS and the backup from before the torn write.
    history = ReadText(historyPath);
    const std::string repairStart = history.substr(history.find('\n') + 1);
    EXPECT_TRUE(Has(repairStart, "| started | old QN V3.1 03/15/01 0x3100 |")) << history;
    EXPECT_TRUE(Has(repairStart, "| backup QN-031501-3100.bin | repair of ")) << history;
    EXPECT_TRUE(Has(history, "| ended | run ")) << history;
    EXPECT_TRUE(Has(history, "| outcome verified | Program BIOS OK !!!!!!\n")) << history;
}

TEST_F(PackagedPowerLoss, TornBootBlockStopsTheProgramAtTheDriver) {
    // A boot block of seven segments: the power fails while it is written.
    machine_.setMachineKey("boot_block_size", "0x70000");
    machine_.setMachineKey("fail", "power_loss");
    Run("OK\n");
    EXPECT_NE(status_, 0);
    EXPECT_TRUE(Has(Show(), "\nboots: no (boot block write interrupted at 0x10000)\n")) << Show();

    machine_.setMachineKey("fail", "");
    const std::string out = Run("OK\n");
    EXPECT_TRUE(Has(out, "Open Driver\nDevice Driver Open Fail !")) << out;
    EXPECT_FALSE(Has(out, kConfirmationEnd)) << out;
    EXPECT_FALSE(Has(out, "Programming")) << out;

    const std::string reset =
        "'" TARVIK_BUILD_DIR "/tarvik-machine' reset '" + machine_.machineDir() + "' >/dev/null";
    ASSERT_EQ(std::system(reset.c_str()), 0);
    EXPECT_TRUE(Has(Show(), "\nboots: yes\n"));
}

TEST_F(PackagedPowerLoss, KilledWhileProgrammingLeavesTheWriteMarkedAndTheRomTorn) {
    machine_.setMachineKey("program_seconds", "30");
    WriteText("answers.txt", "OK\nNo\n");
    const std::string command = "cd '" + machine_.workDir() +
                                "' && TARVIK_UI=console TARVIK_MACHINE='" + machine_.machineDir() +
                                "' exec ./Tarvik.exe <answers.txt >output.txt 2>&1";
    tarvik::testing::ChildProcess program;
    ASSERT_TRUE(program.start({"/bin/sh", "-c", command}));
    // Wait (bounded) until the BIOS is inside the write, then end the program.
    const std::string marker = machine_.machineDir() + "/state/flash-write";
    const bool writing =
        tarvik::testing::WaitUntil([&] { return std::filesystem::exists(marker); },
                                   std::chrono::seconds(90), std::chrono::milliseconds(20));
    // Well inside the first block's time of some 1.7 s: it has been erased.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(program.pid(), SIGKILL), 0);
    EXPECT_EQ(program.waitForExit(10000), -1) << "killed, not ended by itself";
    ASSERT_TRUE(writing) << "the program never started writing";

    EXPECT_TRUE(std::filesystem::exists(marker)) << "the write stays marked as unfinished";
    EXPECT_NE(Rom(), romBefore_);
    EXPECT_NE(Rom(), image_);
    EXPECT_TRUE(Has(Show(), "\nboots: recovery (flash write interrupted at 0x")) << Show();
}

// The power fails while any block below the boot block is being written, on
// either route; running the same package again, with no option, brings the
// notebook back with the package's BIOS. (A torn boot block leaves a notebook
// that no program can reach; see above.)
class PackagedInterruptionSweep : public PackagedPowerLoss {
  protected:
    // Writes from over to to with program (in dir), cut by a power loss at each
    // block in turn on both routes, and runs it again. answers(block, again)
    // are the console's answers to the run.
    void sweep(const std::string& dir, const std::string& program, const std::vector<uint8_t>& from,
               const std::vector<uint8_t>& to,
               const std::function<std::string(uint32_t, bool)>& answers) {
        constexpr uint32_t kBlocksBelowBootBlock = 8;
        constexpr uint32_t kBootBlockStart = 0x7C000;
        machine_.setMachineKey("program_seconds", "0");
        for (const char* os : {"win2000", "win98"}) {
            machine_.setMachineKey("os", os);
            for (uint32_t block = 0; block < kBlocksBelowBootBlock; ++block) {
                SCOPED_TRACE(std::string(os) + ", block " + std::to_string(block));
                WriteBytes(machine_.machineDir() + "/rom.bin", from);
                machine_.setMachineKey("power_loss_block", std::to_string(block));
                const std::string lost = RunIn(dir, program, answers(block, false));
                machine_.setMachineKey("power_loss_block", "");
                EXPECT_NE(status_, 0) << lost;
                const uint32_t start = block * 0x10000;
                const uint32_t end = std::min(start + 0x10000, kBootBlockStart);
                EXPECT_TRUE(Erased(Rom(), start, end)) << lost;
                char boots[64];
                std::snprintf(boots, sizeof boots,
                              "\nboots: recovery (flash write interrupted at 0x%x)\n",
                              unsigned(start));
                EXPECT_TRUE(Has(Show(), boots)) << Show();

                // The lock of the process the power ended does not hold the next start.
                const std::string again = RunIn(dir, program, answers(block, true));
                EXPECT_FALSE(Has(again, "Tarvik have been running !")) << again;
                EXPECT_EQ(exitCode_, 0) << again;
                EXPECT_TRUE(Has(again, "[Program Status] Program BIOS OK !!!!!!")) << again;
                EXPECT_TRUE(Has(again,
                                "ROM program module missing or torn: the new BIOS's module is "
                                "used !!"))
                    << again;
                EXPECT_EQ(Has(again, "ROM BIOS cannot identify itself: model ID QN recorded"),
                          block == 7)
                    << again;
                EXPECT_TRUE(Rom() == to);
                EXPECT_TRUE(Has(Show(), "\nboots: yes\n")) << Show();
            }
        }
    }
};

TEST_F(PackagedInterruptionSweep, EveryInterruptedBlockIsRepairedByRunningThePackageAgain) {
    sweep(machine_.workDir(), "Tarvik.exe", romBefore_, image_,
          [](uint32_t, bool again) { return again ? "OK\nNo\n" : "OK\n"; });
}

// The same for the restore package beside the backup: an interrupted way back
// is finished by starting the restore package again. While the ROM still tells
// its newer release date, the older-date question comes again.
TEST_F(PackagedInterruptionSweep, EveryInterruptedRestoreIsRepairedByRunningItAgain) {
    const std::string updated = Run("OK\nNo\n");
    ASSERT_EQ(exitCode_, 0) << updated;
    const std::string backupDir = Work("backup");
    ASSERT_TRUE(std::filesystem::exists(backupDir + "/QN-031501-3100.exe")) << updated;
    sweep(backupDir, "QN-031501-3100.exe", image_, romBefore_,
          [](uint32_t block, bool again) -> std::string {
              const bool dateKnown = !again || block != 7;
              return std::string("OK\n") + (dateKnown ? "OK\n" : "") + (again ? "No\n" : "");
          });
}

}  // namespace
}  // namespace tarvik::testing
