/*
 * Checks the program's smaller windows on the scripted desktop. The progress and wait windows are
 * created modeless and hidden, and GeneralPageWindows finds them through its progressDialog and
 * waitDialog pointers. The success dialog is run with each of its answers, including a failing
 * restart, and the Find New BIOS, About and logo windows are checked for their look. Modal dialogs
 * play the actions queued for their template id, while modeless ones are built with create and
 * inspected directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/AboutDlg.h"
#include "ui/FindNewBiosDlg.h"
#include "ui/GeneralPageWindows.h"
#include "ui/LogoDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/SuccessDlg.h"
#include "ui/WaitDlg.h"
#include "window/Controls.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::DialogTest;

class ProgramDialogs : public DialogTest {};

TEST_F(ProgramDialogs, ProgressWindowIsCreatedHiddenWithItsBarAndOffersItselfToTheRun) {
    CProgressDlg progress;
    GeneralPageWindows page;
    page.progressDialog = &progress;
    // The page reports a window only once it exists: null before create and again after destroy,
    // when stepProgress also returns false.
    EXPECT_EQ(page.progressWindow(), nullptr) << "no window before it is created";
    ASSERT_TRUE(progress.create(nullptr));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.text(), "Programming");
    EXPECT_EQ(progress.parent(), nullptr);
    platform::ProgressBar* bar = progress.bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->controlId(), 1015);
    EXPECT_EQ(bar->low(), 0);
    // The bar spans 0 to 80000 in steps of 10, so stepProgress after setProgress(500) lands on
    // 510.
    EXPECT_EQ(bar->high(), 80000);
    EXPECT_EQ(bar->step(), 10);
    EXPECT_EQ(bar->pos(), 0);
    EXPECT_EQ(page.progressWindow(), &progress);
    EXPECT_EQ(page.progressBar(), bar);
    page.setProgress(500);
    EXPECT_EQ(bar->pos(), 500);
    EXPECT_TRUE(page.stepProgress());
    EXPECT_EQ(bar->pos(), 510);

    progress.destroy();
    EXPECT_EQ(page.progressWindow(), nullptr);
    EXPECT_EQ(page.progressBar(), nullptr);
    EXPECT_FALSE(page.stepProgress());
    const size_t shown = desktop().shownWindows().size();
    page.runSuccessDialog();  // without a progress window: no success dialog
    EXPECT_EQ(desktop().shownWindows().size(), shown);
}

TEST_F(ProgramDialogs, WaitWindowHasTheThreeTextsAndNoBar) {
    GeneralPageWindows page;
    {
        // The wait dialog lives in an inner scope, and the page's pointer is cleared before the
        // scope ends so the later progressWindow call does not reach the destroyed object.
        CWaitDlg wait;
        page.waitDialog = &wait;
        ASSERT_TRUE(wait.create(nullptr));
        EXPECT_FALSE(wait.isVisible());
        EXPECT_EQ(wait.text(), "Programming");
        int texts = 0;
        for (const auto& control : wait.controls()) {
            // No control of the wait window may be a progress bar, and page.progressBar stays null
            // while the wait window is the progress window.
            EXPECT_EQ(dynamic_cast<platform::ProgressBar*>(control.get()), nullptr);
            if (control->kind() == platform::ControlKind::Text) ++texts;
        }
        EXPECT_EQ(texts, 3);
        EXPECT_EQ(page.progressWindow(), &wait);
        EXPECT_EQ(page.progressBar(), nullptr);
        wait.destroy();
        EXPECT_EQ(page.progressWindow(), nullptr) << "a destroyed window is no progress window";
        page.waitDialog = nullptr;
    }
    EXPECT_EQ(page.progressWindow(), nullptr);
}

TEST_F(ProgramDialogs, SuccessDialogHasNoCloseBoxAndNoDefaultButton) {
    CSuccessDlg dialog;
    bool hadSystemMenu = true;
    int defaultButton = -1;
    desktop().run([&] {
        hadSystemMenu = dialog.hasSystemMenu();
        defaultButton = dialog.defaultButton();
    });
    // The close command is queued before button 1013; the run lambda confirms the dialog is still
    // open, so only 1013 ends it, with IDCANCEL and no restart logged.
    desktop().systemCommand(140, platform::kSC_CLOSE);
    desktop().run([&] { EXPECT_TRUE(dialog.isModalRunning()) << "the close command was ignored"; });
    desktop().click(140, 1013);
    EXPECT_EQ(dialog.doModal(), platform::kIDCANCEL);
    EXPECT_FALSE(hadSystemMenu);
    EXPECT_EQ(defaultButton, 0);
    EXPECT_TRUE(desktop().dryCancels().empty());
    EXPECT_TRUE(restartLog().empty());
}

TEST_F(ProgramDialogs, SuccessDialogAnswers) {
    struct Case {
        const char* name;
        const char* restartFault;  // machine "fail" list
        bool yes;                  // else Escape
        int result;
        size_t restarts;
        const char* box;  // the restart's own failure box, if any
    };
    const Case cases[] = {
        {"Yes restarts", "", true, platform::kIDOK, 1, nullptr},
        {"Yes closes although the restart fails", "restart", true, platform::kIDOK, 0,
         "ExitWindowsEx"},
        {"Escape only closes", "", false, platform::kIDCANCEL, 0, nullptr},
    };
    // The fail key is set and the desktop records are cleared for each case; restart.log keeps
    // growing, so restarts are counted as the growth of its line count. With the restart fault,
    // Yes still returns IDOK but logs no restart and shows one box reading ExitWindowsEx.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.setMachineKey("fail", c.restartFault);
        const size_t before = restartLog().size();
        desktop().clearRecords();
        CSuccessDlg dialog;
        if (c.yes) {
            desktop().click(140, 1012);
        } else {
            desktop().command(140, platform::IDC_CANCEL);
        }
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_EQ(restartLog().size() - before, c.restarts);
        if (c.box) {
            ASSERT_EQ(desktop().boxes().size(), 1u);
            EXPECT_EQ(desktop().boxes()[0].text, c.box);
        } else {
            EXPECT_TRUE(desktop().boxes().empty());
        }
        EXPECT_TRUE(desktop().dryCancels().empty());
    }
}

TEST_F(ProgramDialogs, RunSuccessDialogRunsOneModalDialog) {
    // The click is addressed by caption rather than template id; the shown list then proves that
    // exactly one window ran and that it was template 140.
    desktop().click("Program Successfully", 1013);
    RunSuccessDialog();
    EXPECT_EQ(desktop().shownWindows().size(), 1u);
    EXPECT_EQ(desktop().shownWindows()[0].templateId, 140);
    EXPECT_TRUE(desktop().dryCancels().empty());
}

TEST_F(ProgramDialogs, FindNewBiosIsTopmostWithoutMoving) {
    CFindNewBiosDlg dialog;
    bool topmost = false;
    platform::Rect rect;
    // Topmost state and the rectangle are read from inside the modal run, while the window exists.
    desktop().run([&] {
        topmost = dialog.isTopmost();
        rect = dialog.rect();
    });
    desktop().click(152, platform::IDC_OK);
    EXPECT_EQ(dialog.doModal(), platform::kIDOK);
    EXPECT_TRUE(topmost);
    EXPECT_EQ(rect.cx, 205);
    EXPECT_EQ(rect.cy, 55);
}

TEST_F(ProgramDialogs, FindNewBiosCancel) {
    CFindNewBiosDlg dialog;
    desktop().click(152, platform::IDC_CANCEL);
    EXPECT_EQ(dialog.doModal(), platform::kIDCANCEL);
}

TEST_F(ProgramDialogs, AboutBoxClosesWithOk) {
    CAboutDlg about;
    std::string caption;
    desktop().run([&] { caption = about.text(); });
    desktop().click(100, platform::IDC_OK);
    EXPECT_EQ(about.doModal(), platform::kIDOK);
    EXPECT_EQ(caption, "About Tarvik");
}

TEST_F(ProgramDialogs, LogoWindowShowsItsPicture) {
    CLogoDlg logo;
    // The logo window is created modeless, with an empty caption and a single static control
    // showing CLogoDlg::kLogoBitmap.
    ASSERT_TRUE(logo.create(nullptr));
    EXPECT_EQ(logo.text(), "");
    ASSERT_EQ(logo.controls().size(), 1u);
    auto* picture = dynamic_cast<platform::StaticControl*>(logo.controls()[0].get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->imageResource(), CLogoDlg::kLogoBitmap);
}

}  // namespace
}  // namespace tarvik
