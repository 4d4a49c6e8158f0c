/*
 * Drives RunStartRoutine with a fake main window that records when it is built, run and destroyed,
 * which options and directory it saw, and whether the "Tarvik" instance mutex was held during its
 * modal run. The fixture's recording desktop lets the tests check which boxes appear and in what
 * order. They also cover the exit status of each kind of start, how the instance mutex is held,
 * released and taken over from a dead holder or from before a counted notebook boot, how the
 * setting file and the registered directory feed the options, and how the program's image file
 * name is formed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/StartRoutine.h"
#include "base/BootCount.h"
#include "base/Profile.h"
#include "core/ProcessState.h"
#include "core/UsageText.h"
#include "os/Files.h"
#include "os/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "update/StartupRun.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// The box type that the usage and second-instance notices must carry.
constexpr unsigned kInfoBox = platform::kMB_OK | platform::kMB_ICONINFORMATION;

// Records what the start routine does with the main window.
struct WindowLog {
    int built = 0;
    int ran = 0;
    int destroyed = 0;
    // ORed into process.statusWord by the constructor, so the routine sees them as if the start-up
    // work had failed.
    uint32_t failureBits = 0;   // set into startupStatus while being built
    UpdateOptions seenOptions;  // the options when the window was built
    std::string seenDirectory;  // the current directory then
    bool mutexHeldWhileRunning = false;
};

class FakeMainWindow : public MainWindow {
  public:
    // Takes a snapshot of the process options and the current directory when the window is built,
    // then adds the failure bits.
    explicit FakeMainWindow(WindowLog& log) : log_(log) {
        ++log_.built;
        log_.seenOptions = process.options;
        log_.seenDirectory = platform::CurrentDirectory();
        process.statusWord |= log_.failureBits;
    }
    ~FakeMainWindow() override { ++log_.destroyed; }
    int runModal() override {
        ++log_.ran;
        platform::NamedMutex other;
        // A second handle on the same name that cannot acquire it within 1 ms shows that the
        // routine holds the lock while the window runs.
        log_.mutexHeldWhileRunning =
            other.create("Tarvik") && other.wait(1) != platform::NamedMutex::Wait::Acquired;
        // The interactive start still exits with 0, so this return value does not become the exit
        // status.
        return 2;
    }

  private:
    WindowLog& log_;
};

class StartRoutine : public AppFixture {
  protected:
    // Each call builds a new FakeMainWindow that writes into the same log_.
    MainWindowFactory Factory() {
        return [this] { return std::make_unique<FakeMainWindow>(log_); };
    }

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : Desktop().boxes()) texts.push_back(box.text);
        return texts;
    }

    WindowLog log_;
};

TEST_F(StartRoutine, InteractiveStartBuildsAndRunsTheWindow) {
    EXPECT_EQ(RunStartRoutine("", Factory()), 0);
    EXPECT_TRUE(Desktop().boxes().empty());
    EXPECT_EQ(log_.built, 1);
    EXPECT_EQ(log_.ran, 1);
    EXPECT_EQ(log_.destroyed, 1);
    EXPECT_TRUE(log_.mutexHeldWhileRunning);
    // An interactive start still sets autoRunPending without unattended, and the image name here
    // comes from the fixture's program path.
    EXPECT_EQ(log_.seenOptions.autoRunPending, 1);
    EXPECT_EQ(log_.seenOptions.unattended, 0);
    EXPECT_EQ(process.alreadyRunning, 0);
    EXPECT_EQ(process.ownImageFileName, "Tarvik.exe");
}

// Once the routine returns, a new handle acquires the mutex at once.
TEST_F(StartRoutine, TheInstanceMutexIsFreeAfterTheRun) {
    RunStartRoutine("", Factory());
    platform::NamedMutex next;
    ASSERT_TRUE(next.create("Tarvik"));
    EXPECT_EQ(next.wait(1), platform::NamedMutex::Wait::Acquired);
}

TEST_F(StartRoutine, UnattendedStartSetsTheFlagsBeforeTheWindow) {
    RunStartRoutine("/sreb bios.bin", Factory());
    EXPECT_EQ(log_.ran, 1);
    EXPECT_EQ(log_.seenOptions.unattended, 1);
    EXPECT_EQ(log_.seenOptions.rebootAfterUpdate, 1);
    EXPECT_STREQ(log_.seenOptions.commandFileName, "bios.bin");
}

TEST_F(StartRoutine, UsageShowsTheTextAndBuildsNoWindow) {
    // The usage wins whether "/?" comes before or after another option: a single info box with the
    // usage text and no owner, and no window is built.
    for (const char* args : {"/?", "/? /sreb", "/sdmi /?"}) {
        Desktop().clearRecords();
        ResetProcess();
        RunStartRoutine(args, Factory());
        ASSERT_EQ(Desktop().boxes().size(), 1u) << args;
        const auto& box = Desktop().boxes()[0];
        EXPECT_EQ(box.text, std::string(UsageText()));
        EXPECT_EQ(box.caption, "Tarvik");
        EXPECT_EQ(box.type, kInfoBox);
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_EQ(log_.built, 0);
}

TEST_F(StartRoutine, SecondInstanceSaysSoAndNeverRunsTheWindow) {
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);

    RunStartRoutine("", Factory());
    ASSERT_EQ(Desktop().boxes().size(), 1u);
    EXPECT_EQ(Desktop().boxes()[0].text, "Tarvik have been running !");
    EXPECT_EQ(Desktop().boxes()[0].caption, "Tarvik");
    EXPECT_EQ(Desktop().boxes()[0].type, kInfoBox);
    EXPECT_EQ(process.alreadyRunning, 1);
    // The window is still built and destroyed, but runModal is never called.
    EXPECT_EQ(log_.built, 1);  // the start-up hardware work still happens
    EXPECT_EQ(log_.ran, 0);
    EXPECT_EQ(log_.destroyed, 1);
}

// A holder that died while holding the instance mutex (killed, or ended by a
// power loss) runs no more: the next start takes its lock over and runs.
TEST_F(StartRoutine, LockOfADeadHolderIsTakenOver) {
    tarvik::testing::ChildProcess holder;
    // The child acquires the mutex and then kills itself with SIGKILL, so it never releases it;
    // the test expects waitForExit to report -1 for this kind of end.
    ASSERT_TRUE(holder.startFunction([] {
        platform::NamedMutex held;
        if (!held.create("Tarvik") || held.wait(0) != platform::NamedMutex::Wait::Acquired) {
            return 1;
        }
        ::raise(SIGKILL);  // dies holding it
        return 2;
    }));
    ASSERT_EQ(holder.waitForExit(60000), -1);

    EXPECT_EQ(RunStartRoutine("", Factory()), 0);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(process.alreadyRunning, 0);
    EXPECT_EQ(log_.ran, 1);
}

// A power loss or restart of the notebook ends every instance, as a reboot
// does: a lock still held from before it does not count.
TEST_F(StartRoutine, LockHeldFromBeforeAPowerLossDoesNotCount) {
    platform::NamedMutex before;
    ASSERT_TRUE(before.create("Tarvik"));
    ASSERT_EQ(before.wait(1), platform::NamedMutex::Wait::Acquired);
    // Counting a notebook boot after the lock was taken makes that lock, still held by this
    // process, date from before the boot, so it does not block the start.
    ASSERT_TRUE(base::CountNotebookBoot(MachineDir()));

    RunStartRoutine("", Factory());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(process.alreadyRunning, 0);
    EXPECT_EQ(log_.ran, 1);
}

// The exit status: a refused option, a second instance and a failed start-up
// changed nothing (1); help and a window that ran no programming asked nothing
// of the flash (0).
TEST_F(StartRoutine, ExitStatusOfStartsThatProgramNothing) {
    EXPECT_EQ(RunStartRoutine("/?", Factory()), 0);
    ResetProcessState();
    // "--version" starts with '-' but is not a help word, so it is refused: exit status 1, the
    // usage box is shown last, and no window is built.
    EXPECT_EQ(RunStartRoutine("--version", Factory()), 1);
    EXPECT_EQ(log_.built, 0) << "a refused option runs nothing";
    EXPECT_EQ(BoxTexts().back(), std::string(UsageText()));
    ResetProcessState();
    EXPECT_EQ(RunStartRoutine("", Factory()), 0);
    ResetProcessState();
    // A failure bit set while the window is built makes the start exit with 1.
    log_.failureBits = kDriverOpenFailed;
    EXPECT_EQ(RunStartRoutine("", Factory()), 1);
    ResetProcessState();
    log_.failureBits = 0;
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);
    EXPECT_EQ(RunStartRoutine("", Factory()), 1);
}

// With the usage requested, the second-instance notice comes first, and unlike the plain second
// instance the window is not even built.
TEST_F(StartRoutine, SecondInstanceWithUsageShowsBothBoxesInOrder) {
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);

    RunStartRoutine("/?", Factory());
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Tarvik have been running !", std::string(UsageText())}));
    EXPECT_EQ(log_.built, 0);
}

TEST_F(StartRoutine, InstanceMutexThatCannotBeCreatedEndsTheStart) {
    // A directory at the lock path makes creating the mutex fail. The start ends with status 1 and
    // one box, and rebootAfterUpdate from "/sreb" has not been applied.
    std::filesystem::create_directories(MachineDir() + "/locks/Tarvik.lock");
    EXPECT_EQ(RunStartRoutine("/sreb", Factory()), 1);
    ASSERT_EQ(Desktop().boxes().size(), 1u);
    EXPECT_EQ(Desktop().boxes()[0].text, std::string(kMutexFailedText));
    EXPECT_EQ(Desktop().boxes()[0].caption, "Tarvik");
    EXPECT_EQ(log_.built, 0);
    EXPECT_EQ(process.options.rebootAfterUpdate, 0);
}

TEST_F(StartRoutine, StartupFailureBitsKeepTheWindowHidden) {
    // Each of these bits makes the routine skip runModal, but the window is still destroyed.
    for (uint32_t bit : {kDriverOpenFailed, kRomInfoFailed, kPasswordRefused}) {
        ResetProcess();
        log_ = WindowLog{};
        log_.failureBits = bit;
        RunStartRoutine("", Factory());
        EXPECT_EQ(log_.built, 1) << bit;
        EXPECT_EQ(log_.ran, 0) << bit;
        EXPECT_EQ(log_.destroyed, 1) << bit;
    }
}

TEST_F(StartRoutine, AreasFoundBitsDoNotKeepTheWindowHidden) {
    // These bits report areas that were found; unlike the failure bits, they let the window run.
    log_.failureBits = kFoundDmi | kFoundPassword;
    RunStartRoutine("", Factory());
    EXPECT_EQ(log_.ran, 1);
}

TEST_F(StartRoutine, NoWindowFromTheFactoryEndsQuietly) {
    // A factory that returns null and an empty factory both end with status 0 and no boxes.
    EXPECT_EQ(RunStartRoutine("", [] { return std::unique_ptr<MainWindow>(); }), 0);
    EXPECT_EQ(RunStartRoutine("", MainWindowFactory()), 0);
    EXPECT_TRUE(Desktop().boxes().empty());
}

// The setting file is applied after the command line: REBOOT=0 undoes "/sreb", "/sdmi" stays, and
// CHECKPOWER adds a field.
TEST_F(StartRoutine, SettingFileOverridesTheCommandLine) {
    WriteFile(WorkDir() + "/setting.txt", "#REBOOT=0#\n#CHECKPOWER=1#\n");
    RunStartRoutine("/sreb /sdmi", Factory());
    EXPECT_EQ(log_.seenOptions.rebootAfterUpdate, 0);
    EXPECT_EQ(log_.seenOptions.keepDmiData, 1);
    EXPECT_EQ(log_.seenOptions.checkPower, 1);
}

// Values left in process.options by an earlier run are replaced by the defaults before the window
// is built.
TEST_F(StartRoutine, DefaultsAreSetAtEveryStart) {
    process.options.rebootAfterUpdate = 1;
    process.options.verifySize = 0;
    RunStartRoutine("", Factory());
    EXPECT_EQ(log_.seenOptions.rebootAfterUpdate, 0);
    EXPECT_EQ(log_.seenOptions.verifySize, 1);
}

// registerStartupRun records the current directory, "tools". With "/sysb" the routine enters it
// before building the window, so the setting.txt there is read.
TEST_F(StartRoutine, SystemStartRestoresTheRegisteredDirectory) {
    const std::string registered = MakeDir("tools");
    ASSERT_TRUE(platform::ChangeCurrentDirectory(registered));
    registerStartupRun();
    WriteFile(registered + "/setting.txt", "#FTPSERVER=http://127.0.0.1/#");
    ASSERT_TRUE(platform::ChangeCurrentDirectory(WorkDir()));

    RunStartRoutine("/sysb", Factory());
    EXPECT_EQ(log_.seenDirectory, registered);
    EXPECT_EQ(log_.seenOptions.startupMode, 1);
    EXPECT_EQ(log_.seenOptions.ftpServerGiven, 1);
}

// With nothing registered, or a registered path that does not exist, the directory stays the same
// and the local setting.txt applies.
TEST_F(StartRoutine, SystemStartWithoutUsableDirectoryStaysPut) {
    WriteFile(WorkDir() + "/setting.txt", "#SHOWLOGO=0#");
    RunStartRoutine("/sysb", Factory());  // nothing registered
    EXPECT_EQ(log_.seenDirectory, WorkDir());
    EXPECT_EQ(log_.seenOptions.showLogo, 0);

    log_ = WindowLog{};
    // The registered directory is read from key TarvikPath in section "Tarvik" of StartupIniPath;
    // writing that key directly stands in for a registration.
    ASSERT_TRUE(
        base::WriteIniString("Tarvik", "TarvikPath", WorkDir() + "/gone/", StartupIniPath()));
    RunStartRoutine("/sysb", Factory());
    EXPECT_EQ(log_.seenDirectory, WorkDir());
    EXPECT_EQ(log_.seenOptions.showLogo, 0);
}

// Without "/sysb", the registered directory is never entered.
TEST_F(StartRoutine, WithoutSystemStartTheRegisteredDirectoryIsIgnored) {
    const std::string registered = MakeDir("tools");
    ASSERT_TRUE(platform::ChangeCurrentDirectory(registered));
    registerStartupRun();
    ASSERT_TRUE(platform::ChangeCurrentDirectory(WorkDir()));
    RunStartRoutine("/sreb", Factory());
    EXPECT_EQ(log_.seenDirectory, WorkDir());
}

struct ImageNameCase {
    std::string programPath;
    std::string imageName;
};

class OwnImageFileName : public AppFixture, public ::testing::WithParamInterface<ImageNameCase> {};

// The base name keeps its full length. A trailing ".exe" in any case is replaced by a lower-case
// ".exe", and other names have it appended: "TARVIK.EXE" gives "TARVIK.exe".
TEST_P(OwnImageFileName, IsTheWholeBaseNameWithExe) {
    ASSERT_TRUE(UseProgramPath(WorkDir() + GetParam().programPath));
    SetOwnImageFileName();
    EXPECT_EQ(process.ownImageFileName, GetParam().imageName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnImageFileName,
    ::testing::Values(ImageNameCase{"/bin/Tarvik", "Tarvik.exe"},
                      ImageNameCase{"/bin/Tarvik.exe", "Tarvik.exe"},
                      ImageNameCase{"/bin/NB1234.exe", "NB1234.exe"},
                      ImageNameCase{"/bin/ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO.exe"},
                      ImageNameCase{"/bin/ABCDEFGHIJKLMNOPQRSTUVWXYZ.exe",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.exe"},
                      ImageNameCase{"/bin/NB4QN_BIOS_UPDT_V34.exe", "NB4QN_BIOS_UPDT_V34.exe"},
                      ImageNameCase{"/bin/TARVIK.EXE", "TARVIK.exe"}));

}  // namespace
}  // namespace tarvik::testing
