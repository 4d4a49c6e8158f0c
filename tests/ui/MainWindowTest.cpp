// The main window through the window model and the scripted desktop: set-up,
// the automatic run, OK, Help, Exit and the standard OK command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "core/UsageText.h"
#include "os/Environment.h"
#include "os/Registry.h"
#include "ui/MainWindow.h"
#include "update/ProgramRun.h"
#include "update/StartupRun.h"
#include "watch/TrayIcon.h"
#include "window/Controls.h"
#include "window/ListBox.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {
namespace {

// This is compared with the box text character for character, including the line breaks and the
// trailing tabs.
constexpr char kConfirmation[] =
    "The current BIOS will be replace by another one.\n\nChoosing the wrong BIOS file may damage "
    "the system \nand render it inoperable \n\nAnd, you had better close all other application "
    "\nwhile updating system BIOS.\n\nAre you sure to update BIOS ?\n\t\t\t\t";

class MainWindowTest : public ProgramFixture {
  protected:
    // The window is destroyed before the base fixture's teardown.
    void TearDown() override {
        window_.reset();
        ProgramFixture::TearDown();
    }

    // The new window is constructed before the old one is destroyed, so tests that build again in
    // a loop reset window_ first.
    CTarvikDlg& Build() {
        window_ = std::make_unique<CTarvikDlg>();
        return *window_;
    }

    // Counts the lines of status list 1003 that equal text exactly, or returns -1 if the list box
    // does not exist.
    int StatusLines(const std::string& text) const {
        const platform::ListBox* list = window_->sheet().generalPage().listBox(1003);
        if (!list) return -1;
        return static_cast<int>(std::count(list->lines().begin(), list->lines().end(), text));
    }

    // Returns nullopt when the Run key cannot be opened; otherwise it returns whatever queryValue
    // gives for the program's value name.
    std::optional<platform::RegValue> RunValue() const {
        platform::RegKey key;
        if (key.open(platform::RegRoot::LocalMachine, std::string(kRunKeyPath)) !=
            platform::kERROR_SUCCESS) {
            return std::nullopt;
        }
        return key.queryValue(std::string(kRunValueName));
    }

    std::unique_ptr<CTarvikDlg> window_;
};

// With no automatic run pending, the callback given to Desktop().run checks the window while its
// modal loop is running. The checked flag proves that the callback ran at all.
TEST_F(MainWindowTest, SetUpBuildsBothPagesAndListsTheRom) {
    CTarvikDlg& window = Build();
    ASSERT_EQ(process.startupStatus(), 0u);
    process.options.autoRunPending = 0;
    bool checked = false;
    Desktop().run([&] {
        checked = true;
        CSheet& sheet = window.sheet();
        EXPECT_TRUE(sheet.generalPage().exists());
        EXPECT_TRUE(sheet.advancedPage().exists());
        EXPECT_EQ(sheet.activeIndex(), CSheet::kGeneralIndex);
        EXPECT_TRUE(sheet.generalPage().isWindowVisible());
        EXPECT_FALSE(sheet.advancedPage().isVisible());
        EXPECT_EQ(process.areaMask, 0x238u);
        EXPECT_EQ(window.text(), " Tarvik V1.01.06 04/26/2001");
        ASSERT_EQ(window.systemMenu().size(), 2u);
        EXPECT_TRUE(window.systemMenu()[0].separator);
        EXPECT_EQ(window.systemMenu()[1].text, "&About Tarvik...");
        EXPECT_EQ(window.systemMenu()[1].command, 16u);
        EXPECT_EQ(window.icon(true), 128);
        EXPECT_EQ(window.icon(false), 128);
        EXPECT_EQ(sheet.rect(), window.control(CTarvikDlg::kSheetFrame)->rect());
        EXPECT_EQ(window.checkDlgButton(CTarvikDlg::kLaunchAtStartup), platform::kBST_CHECKED);
        const platform::ListBox* rom = sheet.generalPage().listBox(1002);
        ASSERT_NE(rom, nullptr);
        EXPECT_NE(std::find(rom->lines().begin(), rom->lines().end(), "BIOS Version   :  V3.1"),
                  rom->lines().end());
        EXPECT_EQ(sheet.generalPage().windows().window(), &sheet.generalPage());
    });
    // The scripted Exit click ends the modal loop, and runModal returns kIDCANCEL.
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kExit);
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_TRUE(checked);
    // An empty list of unmet actions means every scripted action was used.
    EXPECT_TRUE(Desktop().unmetActions().empty());
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(MainWindowTest, LogoShowsForTwoSecondsOnlyWhenAsked) {
    // The loop runs first with the logo on and then with it off. The records are cleared each
    // time, so the second pass cannot see the first pass's logo window.
    for (int showLogo : {1, 0}) {
        SCOPED_TRACE(showLogo);
        Desktop().clearRecords();
        process.options.showLogo = showLogo;
        process.options.autoRunPending = 0;
        CTarvikDlg& window = Build();
        // Sleep time is measured on the machine clock as a difference, so only sleeps taken during
        // this pass count.
        const uint64_t sleptBefore = machine_.clock().sleptMs();
        Desktop().command(CTarvikDlg::kTemplateId, platform::kIDCANCEL);
        window.runModal();
        const auto shown = Desktop().shownWindows();
        const bool logoShown = std::any_of(shown.begin(), shown.end(),
                                           [](const auto& w) { return w.templateId == 143; });
        EXPECT_EQ(logoShown, showLogo == 1);
        EXPECT_EQ(machine_.clock().sleptMs() - sleptBefore, showLogo ? 2000u : 0u);
        window_.reset();
    }
}

// A desktop whose message boxes let the window be painted while they are open,
// as a real one does: a paint during the run must not start a second run.
class PaintingDesktop : public platform::ScriptedDesktop {
  public:
    // Before answering, the main window is invalidated and every queued message is dispatched, so
    // paints reach the window while the box is open.
    int messageBox(const platform::MessageBoxRequest& box) override {
        if (platform::Window* main = platform::GetMainWindow()) {
            main->invalidate();
            platform::Message message;
            while (platform::PeekWindowMessage(message, nullptr, true)) {
                platform::DispatchWindowMessage(message);
            }
        }
        return ScriptedDesktop::messageBox(box);
    }
};

TEST_F(MainWindowTest, AutomaticRunAtFirstPaintProgramsOnceAndCloses) {
    // The painting desktop is installed only for this run and put back before any expectation is
    // checked.
    PaintingDesktop desktop;
    platform::SetDesktop(&desktop);
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 1;
    desktop.answerBox(platform::kIDOK);  // the confirmation
    const int result = window.runModal();
    platform::SetDesktop(&Desktop());

    EXPECT_EQ(result, platform::kIDCANCEL);
    EXPECT_EQ(process.options.autoRunPending, 0);
    int confirmations = 0;
    // The confirmation must appear exactly once, even though the window was painted again while it
    // was open.
    for (const auto& box : desktop.boxes()) confirmations += box.text == kConfirmation ? 1 : 0;
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(Rom(), newImage_);
    // The success dialog was shown once and left unanswered.
    EXPECT_EQ(desktop.dryCancels(), std::vector<std::string>{"Program Successfully"});
}

TEST_F(MainWindowTest, PaintDuringTheLoadStartsNoSecondRun) {
    // Without the program file, the load fails; the paints during its error box must not produce a
    // second failure box.
    std::remove((machine_.workDir() + "/Tarvik.exe").c_str());
    PaintingDesktop desktop;
    platform::SetDesktop(&desktop);
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 1;
    const int result = window.runModal();
    platform::SetDesktop(&Desktop());

    EXPECT_EQ(result, platform::kIDCANCEL);
    int openFailures = 0;
    for (const auto& box : desktop.boxes())
        openFailures += box.text == "Could not open file." ? 1 : 0;
    EXPECT_EQ(openFailures, 1);
    EXPECT_EQ(Rom(), romBefore_);
}

// Records every position the progress bar takes.
class BarRecordingDesktop : public platform::ScriptedDesktop {
  public:
    // A position is recorded only on a Changed event, and only when it differs from the last one
    // recorded, so repeated values collapse into one.
    void windowEvent(platform::Window& window, platform::WindowEvent event) override {
        if (auto* bar = dynamic_cast<platform::ProgressBar*>(&window)) {
            if (event == platform::WindowEvent::Changed &&
                (positions.empty() || positions.back() != bar->pos())) {
                positions.push_back(bar->pos());
            }
        }
        ScriptedDesktop::windowEvent(window, event);
    }
    std::vector<int32_t> positions;
};

TEST_F(MainWindowTest, ProgressBarMovesDuringTheRunAndEndsAtTheTop) {
    // The worker programs for a real second while the ticks move the bar.
    machine_.setMachineKey("program_seconds", "1");
    // Clearing the clock in the environment before re-initialising it lets the run take real time.
    platform::Environment environment = platform::CurrentEnvironment();
    environment.clock = nullptr;
    ASSERT_TRUE(platform::InitEnvironment(environment));
    BarRecordingDesktop desktop;
    platform::SetDesktop(&desktop);
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 1;
    desktop.answerBox(platform::kIDOK);
    window.runModal();
    platform::SetDesktop(&Desktop());

    const std::vector<int32_t>& seen = desktop.positions;
    ASSERT_GE(seen.size(), 3u);
    // At least one position must fall strictly between 0 and 64000.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t p) { return p > 0 && p < 64000; }))
        << "the bar never moved";
    // The bar reaches 64000 and then takes progressRange as its final position.
    EXPECT_EQ(seen[seen.size() - 2], 64000);
    EXPECT_EQ(seen.back(), progressRange);
    EXPECT_EQ(Rom(), newImage_);
}

TEST_F(MainWindowTest, AutomaticRunCancelledLeavesTheRomAndStillCloses) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 1;
    // The cancelled confirmation leaves the ROM untouched, but the window still closes.
    Desktop().answerBox(platform::kIDCANCEL);
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_EQ(BoxesWithText(kConfirmation), 1);
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(MainWindowTest, AutomaticRunWaitsWhileMinimised) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 1;
    Desktop().answerBox(platform::kIDCANCEL);
    // The window is created and shown without a modal loop, so it must be destroyed by hand at the
    // end.
    ASSERT_TRUE(window.create());
    window.showWindow(platform::kSW_SHOWMINIMIZED);
    // A minimised window's paint leaves the run pending. The scripted cancel is only used after
    // the restore.
    DeliverPending();  // the paint of the minimised window
    EXPECT_EQ(process.options.autoRunPending, 1);
    EXPECT_EQ(BoxesWithText(kConfirmation), 0);
    window.showWindow(platform::kSW_RESTORE);
    DeliverPending();
    EXPECT_EQ(process.options.autoRunPending, 0);
    EXPECT_EQ(BoxesWithText(kConfirmation), 1);
    window.destroy();
}

// uncheckLaunchBox clicks the launch box before OK; runValueAfterwards is whether the Run value is
// expected to exist afterwards.
struct OkCase {
    const char* name;
    bool uncheckLaunchBox;
    bool runValueAfterwards;
};

class OkAction : public MainWindowTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(OkAction, GoesToTheTrayAndRegistersByTheCheckBox) {
    const OkCase& c = GetParam();
    // Start without a Run value. In the Unchecked case a value is registered first, so the OK
    // action has one to delete.
    unregisterStartupRun();
    if (c.uncheckLaunchBox) registerStartupRun();  // a value the OK action must delete
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    bool hidden = false;
    bool timer = false;
    // The launch box starts checked, so this click unchecks it.
    if (c.uncheckLaunchBox) Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kLaunchAtStartup);
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kOk);
    // While the window sits in the tray it must be hidden, have timer 1 running and show the tray
    // icon with tip "Tarvik".
    Desktop().run([&] {
        hidden = !window.isVisible();
        timer = platform::HasTimer(&window, 1);
        ASSERT_TRUE(Desktop().trayIconShown().has_value());
        EXPECT_EQ(Desktop().trayIconShown()->tip, "Tarvik");
        EXPECT_EQ(Desktop().trayIconShown()->id, kTrayIconId);
        EXPECT_EQ(Desktop().trayIconShown()->window, &window);
        EXPECT_EQ(RunValue().has_value(), c.runValueAfterwards);
    });
    Desktop().trayRightClick();  // "Do you want to exit Tarvik program ?" Yes
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(timer);
    EXPECT_EQ(window.launchAtStartup(), c.uncheckLaunchBox ? 0 : 1);
    EXPECT_EQ(RunValue().has_value(), c.runValueAfterwards);
    EXPECT_EQ(Rom(), romBefore_);
}

INSTANTIATE_TEST_SUITE_P(LaunchBox, OkAction,
                         ::testing::Values(OkCase{"Checked", false, true},
                                           OkCase{"Unchecked", true, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(MainWindowTest, WatchModeGoesToTheTrayBeforeTheFirstPaint) {
    // With both flags set, the window hides to the tray before its first paint.
    process.options.ftpServerGiven = 1;
    process.options.autoRunPending = 1;
    CTarvikDlg& window = Build();
    bool inTray = false;
    Desktop().run([&] { inTray = Desktop().trayIconShown().has_value() && !window.isVisible(); });
    Desktop().trayRightClick();
    window.runModal();
    EXPECT_TRUE(inTray);
    EXPECT_TRUE(RunValue().has_value());
    // Hidden before it was ever painted: the automatic run stayed pending.
    EXPECT_EQ(BoxesWithText(kConfirmation), 0);
    EXPECT_EQ(process.options.autoRunPending, 1);
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(MainWindowTest, TrayDoubleClickShowsTheWindowAndRunsThePendingUpdate) {
    process.options.ftpServerGiven = 1;
    process.options.autoRunPending = 1;
    CTarvikDlg& window = Build();
    // A double-click shows the window, and its paint starts the pending run. The scripted cancel
    // answers that run's confirmation.
    Desktop().trayDoubleClick();
    Desktop().answerBox(platform::kIDCANCEL);
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_EQ(BoxesWithText(kConfirmation), 1);
    // Leaving the tray removes the icon and kills timer 1.
    EXPECT_FALSE(Desktop().trayIconShown().has_value());
    EXPECT_FALSE(platform::HasTimer(&window, 1));
}

TEST_F(MainWindowTest, WatchUpdateDropsThePendingRunAndKeepsTheWindowOpen) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    bool openAfterUpdate = false;
    Desktop().run([&] {
        // What the watch does after "YES": it shows the window and starts its run.
        process.options.autoRunPending = 1;
        window.showMainWindow();
        window.startProgramRun();  // no image loaded: the run refuses it
        DeliverPending();
        openAfterUpdate = window.isModalRunning() && window.isVisible();
    });
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kExit);
    window.runModal();
    EXPECT_TRUE(openAfterUpdate);
    // The refused run still clears the pending flag.
    EXPECT_EQ(process.options.autoRunPending, 0);
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(MainWindowTest, HelpShowsTheUsageText) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kHelp);
    Desktop().command(CTarvikDlg::kTemplateId, platform::kIDCANCEL);
    window.runModal();
    ASSERT_EQ(Desktop().boxes().size(), 1u);
    const auto& box = Desktop().boxes()[0];
    EXPECT_EQ(box.text, UsageText());
    EXPECT_EQ(box.caption, "Tarvik");
    // The usage text appears in a single information box owned by the main window.
    EXPECT_EQ(box.type, platform::kMB_OK | platform::kMB_ICONINFORMATION);
    EXPECT_EQ(box.owner, &window);
}

TEST_F(MainWindowTest, StandardOkCommandClosesAfterTakingTheCheckBoxAndRegistersNothing) {
    unregisterStartupRun();
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kLaunchAtStartup);
    // The standard OK command takes the launch box state and ends the loop with kIDOK. It neither
    // registers a Run value nor goes to the tray.
    Desktop().command(CTarvikDlg::kTemplateId, platform::kIDOK);
    EXPECT_EQ(window.runModal(), platform::kIDOK);
    EXPECT_EQ(window.launchAtStartup(), 0);
    EXPECT_FALSE(RunValue().has_value());
    EXPECT_FALSE(Desktop().trayIconShown().has_value());
}

TEST_F(MainWindowTest, CloseRequestAndIgnoredCommand) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    // The ignored command must leave the modal loop running until the close request ends it with
    // kIDCANCEL.
    Desktop().command(CTarvikDlg::kTemplateId, CTarvikDlg::kIgnoredCommand);
    bool openAfterIgnored = false;
    Desktop().run([&] { openAfterIgnored = window.isModalRunning(); });
    Desktop().close(CTarvikDlg::kTemplateId);
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_TRUE(openAfterIgnored);
}

TEST_F(MainWindowTest, AboutItemRunsTheAboutBox) {
    CTarvikDlg& window = Build();
    process.options.autoRunPending = 0;
    Desktop().systemCommand(CTarvikDlg::kTemplateId, CTarvikDlg::kAboutCommand);
    Desktop().command("About Tarvik", platform::kIDOK);
    Desktop().command(CTarvikDlg::kTemplateId, platform::kIDCANCEL);
    window.runModal();
    const auto shown = Desktop().shownWindows();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const auto& w) { return w.caption == "About Tarvik"; }));
    EXPECT_TRUE(Desktop().unmetActions().empty());
    // No dialog was left unanswered, so the scripted OK closed the About box.
    EXPECT_TRUE(Desktop().dryCancels().empty());
}

TEST_F(MainWindowTest, DragIconIsTheProgramIcon) {
    CTarvikDlg& window = Build();
    ASSERT_TRUE(window.create());
    // The drag icon matches the id that window.icon returns.
    EXPECT_EQ(window.sendMessage(platform::kWM_QUERYDRAGICON), 128);
    window.destroy();
}

}  // namespace
}  // namespace tarvik::testing
