/*
 * Tests how a programming run drives the progress bar and its threads on both routes, through
 * RunPage and the global process state. Prepare installs the demo ROM, sets verification without
 * keep bits, makes the run unattended, loads the demo image and clears the desktop's records, so
 * each test sees only what OnProgramBios records. BusyMainWindow wraps the test main window to
 * watch its enabled state on each progress tick and to post input during the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/images/ImageBuilder.h"
#include "os/Device.h"
#include "os/Environment.h"
#include "tests/update/run/RunPage.h"
#include "update/ProgramRun.h"
#include "window/Controls.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik {
namespace {

using testing::RunPage;

// The second field selects the route; RunPage creates the progress dialog when it is true and the
// wait dialog otherwise.
constexpr testing::RouteCase kNt{"win2000", true};
constexpr testing::RouteCase kNineX{"win98", false};
constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum;

void Prepare(RunPage& run) {
    ASSERT_TRUE(run.installRom(imagebuilder::BuildDemoRom()));
    // Only the verify bits are set, so no data area is kept.
    process.areaMask = kVerifyAll;
    process.options.unattended = 1;
    run.loadImage(imagebuilder::BuildDemoImage());
    // Clearing here drops the boxes and bar changes made while loading, so the tests count only
    // what the run itself produces.
    run.desktop().clearRecords();
    run.desktop().barChanges.clear();
}

// A main window that also tries to act on a command while it ticks.
class BusyMainWindow : public testing::TestMainWindow {
  public:
    int commands = 0;
    bool enabledWhileTicking = false;

  protected:
    bool onMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam,
                   platform::LRESULT& result) override {
        if (message == ProgressStepMessage) {
            // The flag stays true once any tick finds the window enabled.
            enabledWhileTicking = enabledWhileTicking || isEnabled();
            // Input is posted only on the first tick, so one command and one mouse press are
            // waiting while the run continues.
            if (progressSteps == 0) {
                platform::PostWindowMessage(this, platform::kWM_COMMAND,
                                            platform::MakeWParam(1012, 0));
                platform::PostWindowMessage(this, platform::kWM_LBUTTONDOWN);
            }
        }
        // Forwarding keeps the base window's step counting and its call to OnProgressStep.
        return TestMainWindow::onMessage(message, wParam, lParam, result);
    }
    // Counts commands that reach the window; the test expects none because input posted during the
    // run is dropped.
    void onCommand(int, int) override { ++commands; }
};

TEST(ProgressBar, EndsAt64000Then80000OneSecondApartBeforeTheWindowHides) {
    RunPage run(kNt);
    Prepare(run);
    run.programAnsweringSuccess();
    const auto& changes = run.desktop().barChanges;
    ASSERT_GE(changes.size(), 2u);
    // The last two changes are the final steps: 64000 is eight tenths of 80000.
    const auto& atEightTenths = changes[changes.size() - 2];
    const auto& atTop = changes.back();
    EXPECT_EQ(atEightTenths.position, 64000);
    EXPECT_EQ(atTop.position, 80000);
    EXPECT_EQ(atTop.timeMs - atEightTenths.timeMs, 1000u);
    ASSERT_EQ(run.desktop().progressHiddenAtMs.size(), 1u);
    // The progress window hides one second after the bar reaches 80000, and only once.
    EXPECT_EQ(run.desktop().progressHiddenAtMs[0] - atTop.timeMs, 1000u);
    EXPECT_EQ(run.statusLines().back(), "Program BIOS OK !!!!!!");
}

TEST(ProgressBar, MovesInStepsOfTenWhileTheBiosProgramsAndInputIsHeldOff) {
    RunPage run(kNt);
    BusyMainWindow busy;
    ASSERT_TRUE(busy.create(nullptr));
    platform::SetMainWindow(&busy);
    // Real time: the BIOS takes a real second to program.
    platform::Environment environment = platform::CurrentEnvironment();
    // With no clock, the environment runs in real time; program_seconds of 1 then keeps the run
    // long enough for many ticks.
    environment.clock = nullptr;
    ASSERT_TRUE(platform::InitEnvironment(environment));
    run.machine().setMachineKey("program_seconds", "1");
    Prepare(run);
    run.programAnsweringSuccess();

    const auto& changes = run.desktop().barChanges;
    ASSERT_GE(changes.size(), 3u);
    EXPECT_GT(busy.progressSteps, 10) << "the bar moved while the BIOS programmed";
    int32_t previous = 0;
    // Every change except the last two must be 10 more than the one before, starting from 0, e.g.
    // 10, 20, 30, then 64000 and 80000.
    for (size_t i = 0; i + 2 < changes.size(); ++i) {
        EXPECT_EQ(changes[i].position, previous + 10) << "change " << i << " of " << changes.size();
        previous = changes[i].position;
    }
    EXPECT_EQ(changes[changes.size() - 2].position, 64000);
    EXPECT_EQ(changes.back().position, 80000);
    EXPECT_LE(platform::PendingMessageCount(), 1u) << "at most one tick waits";
    EXPECT_FALSE(busy.enabledWhileTicking);
    EXPECT_TRUE(busy.isEnabled());
    EXPECT_EQ(busy.commands, 0) << "input to the main window was dropped";
    EXPECT_TRUE(run.romFile() == imagebuilder::BuildDemoImage());
    // The main window is set back to the page's own before busy goes out of scope.
    platform::SetMainWindow(&run.mainWindow);
}

TEST(ProgressBar, NineXRouteShowsTheWaitWindowAndStartsNoThread) {
    RunPage run(kNineX);
    Prepare(run);
    run.programAnsweringSuccess();
    // On this route the wait dialog is shown instead, so the bar never moves and no tick reaches
    // the main window.
    EXPECT_TRUE(run.desktop().barChanges.empty());
    EXPECT_EQ(run.mainWindow.progressSteps, 0);
    EXPECT_EQ(run.shownTemplates(), (std::vector<int>{153, 140}));
    EXPECT_EQ(run.desktop().progressHiddenAtMs.size(), 1u);
}

TEST(ProgressBar, StaleTickAfterTheRunLeavesTheBarAlone) {
    RunPage run(kNt);
    Prepare(run);
    run.programAnsweringSuccess();
    ASSERT_NE(run.windows.progressBar(), nullptr);
    ASSERT_EQ(run.windows.progressBar()->pos(), 80000);
    // A tick that arrives after the run has ended must not move the bar.
    OnProgressStep();
    EXPECT_EQ(run.windows.progressBar()->pos(), 80000);
}

TEST(ProgramThreads, ThreadThatCannotStartEndsTheRunAsAFailure) {
    struct Case {
        const char* name;
        int starts;
    };
    // The number of thread starts allowed: with 0 the first start fails, with 1 the second one
    // does.
    const Case cases[] = {{"tick thread", 0}, {"worker thread", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(kNt);
        Prepare(run);
        SetRunThreadStartsForTesting(c.starts);
        OnProgramBios();
        // -1 lifts the limit so later tests start threads normally.
        SetRunThreadStartsForTesting(-1);
        ASSERT_EQ(run.desktop().boxes().size(), 2u);
        EXPECT_EQ(run.desktop().boxes()[0].text, "Program ROM Fail !");
        EXPECT_EQ(run.desktop().boxes()[0].caption, "Open Driver");
        EXPECT_EQ(run.desktop().boxes()[1].caption, "Verify ROM");
        EXPECT_EQ(run.statusLines().back(), "Nothing was programmed.");
        // The error line comes just before the closing status line.
        EXPECT_EQ(run.statusLines().end()[-2], "Program BIOS Error !!!!!!");
        // The ROM file still holds the bytes of the demo ROM, the device handle is closed, and the
        // progress window is hidden.
        EXPECT_TRUE(run.romFile() == imagebuilder::BuildDemoRom());
        EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
        EXPECT_FALSE(run.windows.progressWindow()->isVisible());
    }
}

}  // namespace
}  // namespace tarvik
