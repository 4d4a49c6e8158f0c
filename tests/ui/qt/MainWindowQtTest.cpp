// The main window in real Qt widgets (offscreen): the pages and their tabs, the
// automatic run's confirmation, the Advanced boxes, Help and Exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "core/UsageText.h"
#include "os/Environment.h"
#include "tests/faces/qt/QtFixture.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/MainWindow.h"
#include "ui/SuccessDlg.h"
#include "window/Controls.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// Prepares the driver files and the package before building CTarvikDlg, and records the ROM so
// tests can tell whether the flash was written; TearDown destroys the window before the Qt
// fixture's own teardown runs.
class MainWindowQt : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        image_ = PrepareProgramFiles(machine_);
        romBefore_ = RomBytes(machine_);
        window_ = std::make_unique<CTarvikDlg>();
    }
    void TearDown() override {
        window_.reset();
        QtTest::TearDown();
    }

    std::unique_ptr<CTarvikDlg> window_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> romBefore_;
};

TEST_F(MainWindowQt, AutomaticRunAsksInAQtMessageBoxAndCloses) {
    // A pending automatic run makes runModal ask for confirmation first; the callback reads the
    // box and the sheet's tabs while the box is up, then answers Cancel, which closes the window
    // with IDCANCEL and leaves the ROM untouched.
    process.options.autoRunPending = 1;
    std::optional<platform::MessageBoxView> asked;
    std::optional<platform::RenderedView> sheetView;
    probe().runWhenMessageBoxShown([&] {
        asked = probe().messageBox();
        sheetView = probe().view(window_->sheet());
        probe().clickMessageBoxButton("Cancel");
    });
    EXPECT_EQ(window_->runModal(), platform::kIDCANCEL);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->caption, "Warning");
    EXPECT_NE(asked->text.find("Are you sure to update BIOS ?"), std::string::npos);
    ASSERT_TRUE(sheetView.has_value());
    EXPECT_EQ(sheetView->tabs, (std::vector<std::string>{"General", "Advanced"}));
    EXPECT_EQ(sheetView->currentTab, 0);
    EXPECT_EQ(RomBytes(machine_), romBefore_);
}

TEST_F(MainWindowQt, AdvancedTabHelpAndExit) {
    // With no automatic run, the scripted steps start from runLater once the window's loop is
    // running; Deliver flushes each click before its effect is read.
    process.options.autoRunPending = 0;
    CTarvikDlg& window = *window_;
    bool advancedShown = false;
    int forceCheck = -1;
    uint32_t maskAfterClick = 0;
    std::optional<platform::MessageBoxView> help;
    probe().runLater([&] {
        CSheet& sheet = window.sheet();
        std::optional<platform::RenderedView> title = probe().view(window);
        EXPECT_TRUE(title && title->text == " Tarvik V1.01.06 04/26/2001");
        probe().clickTab(sheet, CSheet::kAdvancedIndex);
        Deliver();
        advancedShown =
            sheet.activeIndex() == CSheet::kAdvancedIndex && sheet.advancedPage().isWindowVisible();
        platform::Control* force = sheet.advancedPage().control(CAdvProPage::kForceUpdateAll);
        std::optional<platform::RenderedView> view = probe().view(*force);
        forceCheck = view ? view->checkState : -1;
        // Force To Update All starts checked (forceCheck 1); the click unchecks it, and the
        // resulting area mask is read straight after delivery.
        probe().click(*force);
        Deliver();
        maskAfterClick = process.areaMask;
        // Help first; Exit once its box has been answered.
        probe().runWhenMessageBoxShown([&] {
            help = probe().messageBox();
            probe().clickMessageBoxButton("OK");
            // Exit is posted with runLater from inside the Help box callback, so it fires after
            // that box has been answered rather than while it is still open.
            probe().runLater([&] { probe().click(*window.control(CTarvikDlg::kExit)); });
        });
        probe().click(*window.control(CTarvikDlg::kHelp));
    });
    EXPECT_EQ(window.runModal(), platform::kIDCANCEL);
    EXPECT_TRUE(advancedShown);
    EXPECT_EQ(forceCheck, 1);
    // Unchecking "Force To Update All BIOS" with no keep option keeps nothing.
    EXPECT_EQ(maskAfterClick, 0x238u);
    EXPECT_EQ(window.sheet().advancedPage().checkDlgButton(CAdvProPage::kForceUpdateAll), 0);
    EXPECT_TRUE(window.sheet().advancedPage().control(CAdvProPage::kKeepDmi)->isEnabled());
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->text, std::string(UsageText()));
    EXPECT_EQ(help->icon, "information");
}

// While the flash is written the main window is disabled under a busy cursor,
// and its close box adds a status line instead of closing it.
TEST_F(MainWindowQt, CloseBoxWhileTheFlashIsWrittenIsRefused) {
    // Real time: the BIOS takes a real second to program.
    platform::Environment environment = platform::CurrentEnvironment();
    environment.clock = nullptr;
    ASSERT_TRUE(platform::InitEnvironment(environment));
    // The machine takes one second to program, long enough for the 20 ms polls below to catch the
    // busy state.
    machine_.setMachineKey("program_seconds", "1");
    process.options.autoRunPending = 1;
    CTarvikDlg& window = *window_;
    bool busySeen = false;
    bool enabledWhileBusy = true;
    bool closeBoxClicked = false;
    // "No" in "Program Successfully" once it shows (looked for every 20 ms).
    std::function<void()> answerSuccess = [&] {
        for (platform::Window* w : platform::AllWindows()) {
            auto* dialog = dynamic_cast<platform::Dialog*>(w);
            if (dialog && dialog->templateId() == CSuccessDlg::kTemplateId &&
                dialog->isWindowVisible()) {
                probe().click(*dialog->control(CSuccessDlg::kNoButton));
                return;
            }
        }
        // Polling stops once the run is over, so no timer keeps firing after the window closes.
        if (window.runInProgress()) probe().runAfter(20, answerSuccess);
    };
    // Looks every 20 ms until the busy cursor shows, then clicks the close box.
    std::function<void()> lookForBusy = [&] {
        if (!probe().busyCursorShown()) {
            if (window.runInProgress()) probe().runAfter(20, lookForBusy);
            return;
        }
        busySeen = true;
        std::optional<platform::RenderedView> view = probe().view(window);
        // A missing view counts as enabled, so it fails the check instead of passing it.
        enabledWhileBusy = !view || view->enabled;
        // The close box is tried while the flash is being written; then the success dialog is
        // looked for so the run can finish.
        closeBoxClicked = probe().closeBox(window);
        answerSuccess();
    };
    probe().runWhenMessageBoxShown([&] {
        // OK in the confirmation starts the flash; polling for the busy cursor begins 20 ms later.
        probe().clickMessageBoxButton("OK");
        probe().runAfter(20, lookForBusy);
    });
    window.runModal();

    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(enabledWhileBusy);
    EXPECT_TRUE(closeBoxClicked);
    EXPECT_FALSE(probe().busyCursorShown());
    // The General page's list box 1003 must hold the refusal line from the close box and end with
    // the success line, and the ROM must now equal the package's image.
    const std::vector<std::string>& lines = window.sheet().generalPage().listBox(1003)->lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Writing the BIOS: the program cannot close now !!"),
        lines.end());
    EXPECT_EQ(lines.back(), "Program BIOS OK !!!!!!");
    EXPECT_EQ(RomBytes(machine_), image_);
}

}  // namespace
}  // namespace tarvik::testing
