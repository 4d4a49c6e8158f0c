/*
 * Drives CFileNameDlg through the scripted desktop: actions queued for template 129 before doModal
 * or runModal are played while the dialog is open, and desktop().run reads the dialog's state at
 * that point in the script. OK (button 1006 or the Enter command) copies field 1005 into fileName
 * and clears cancelled. CANCEL (1007), Escape and the close box set cancelled and keep the earlier
 * name. Browse (1008) fills the field from the queued open-file answer without closing the dialog.
 * One dialog object is reused across runs, so its fileName carries over from one run to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/FileNameDlg.h"
#include "window/Desktop.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::DialogTest;

// Each test gets a fresh dialog, built after DialogTest's constructor has cleared the General page
// pointer.
class FileNameDialog : public DialogTest {
  protected:
    CFileNameDlg dialog;
};

TEST_F(FileNameDialog, OkTakesTheFieldAndTheNameIsRememberedForTheNextUse) {
    EXPECT_TRUE(dialog.fileName.empty());
    std::string fieldAtSecondStart;
    int defaultButton = 0;
    // The script spans two runs: the first OK ends doModal, the run lambda fires at the start of
    // runModal, when the field should already hold the remembered name, and the second OK ends
    // that run.
    desktop().setText(129, 1005, "first.bin");
    desktop().click(129, 1006);
    desktop().run([&] {
        fieldAtSecondStart = dialog.dlgItemText(1005);
        defaultButton = dialog.defaultButton();
    });
    desktop().click(129, 1006);

    EXPECT_EQ(dialog.doModal(), platform::kIDOK);
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "first.bin");

    dialog.runModal();
    EXPECT_EQ(fieldAtSecondStart, "first.bin");
    EXPECT_EQ(defaultButton, 1006);
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "first.bin");
    EXPECT_TRUE(desktop().unmetActions().empty());
    EXPECT_TRUE(desktop().dryCancels().empty());
}

TEST_F(FileNameDialog, OkWithAnEmptyFieldGivesAnEmptyName) {
    // A name from an earlier use is overwritten even by an empty field, so OK never falls back to
    // the old name.
    dialog.fileName = "old.bin";
    desktop().setText(129, 1005, "");
    desktop().click(129, 1006);
    dialog.runModal();
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "");
}

TEST_F(FileNameDialog, EnterActsAsOk) {
    desktop().setText(129, 1005, "entered.bin");
    desktop().command(129, platform::IDC_OK);
    EXPECT_EQ(dialog.doModal(), platform::kIDOK);
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "entered.bin");
}

TEST_F(FileNameDialog, EveryWayOutWithoutOkCancelsAndKeepsTheName) {
    struct Case {
        const char* name;
        void (*leave)(platform::ScriptedDesktop&);
    };
    const Case cases[] = {
        {"CANCEL", [](platform::ScriptedDesktop& d) { d.click(129, 1007); }},
        {"Escape", [](platform::ScriptedDesktop& d) { d.command(129, platform::IDC_CANCEL); }},
        {"close box",
         [](platform::ScriptedDesktop& d) { d.systemCommand(129, platform::kSC_CLOSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same dialog object serves every case, so the name and the flag are reset before each
        // one; the typed text must be thrown away every time.
        dialog.fileName = "kept.bin";
        dialog.cancelled = 0;
        desktop().setText(129, 1005, "typed but cancelled.bin");
        c.leave(desktop());
        EXPECT_EQ(dialog.doModal(), platform::kIDCANCEL);
        EXPECT_EQ(dialog.cancelled, 1);
        EXPECT_EQ(dialog.fileName, "kept.bin");
    }
    EXPECT_TRUE(desktop().dryCancels().empty());
    EXPECT_TRUE(desktop().unmetActions().empty());
}

TEST_F(FileNameDialog, BrowseFillsTheFieldAndTheDialogStaysOpen) {
    std::string fieldAfterBrowse;
    bool openAfterBrowse = false;
    // The open-file answer is queued first so the Browse click finds it; the run lambda then reads
    // the field while the dialog is still modal.
    desktop().answerOpenFile(std::string("/images/chosen.bin"));
    desktop().click(129, 1008);
    desktop().run([&] {
        fieldAfterBrowse = dialog.dlgItemText(1005);
        openAfterBrowse = dialog.isModalRunning();
    });
    desktop().click(129, 1006);
    dialog.runModal();

    EXPECT_EQ(fieldAfterBrowse, "/images/chosen.bin");
    EXPECT_TRUE(openAfterBrowse);
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "/images/chosen.bin");

    // Exactly one file request is made, and its initialFileName is empty because the field was
    // empty when Browse was clicked.
    ASSERT_EQ(desktop().openFileRequests().size(), 1u);
    const platform::OpenFileRequest& request = desktop().openFileRequests()[0];
    EXPECT_EQ(request.owner, &dialog);
    EXPECT_EQ(request.defaultExtension, ".bin");
    EXPECT_EQ(request.filterName, "BinFiles");
    EXPECT_EQ(request.filterPattern, "*.bin");
    EXPECT_EQ(request.initialFileName, "");
    EXPECT_EQ(request.flags, platform::kOFN_FILEMUSTEXIST | platform::kOFN_PATHMUSTEXIST |
                                 platform::kOFN_CREATEPROMPT | platform::kOFN_NOTESTFILECREATE |
                                 platform::kOFN_NOCHANGEDIR);
}

TEST_F(FileNameDialog, BrowseCancelledKeepsTheTypedName) {
    desktop().setText(129, 1005, "typed.bin");
    // nullopt stands for a cancelled file request, which leaves the typed field untouched, so OK
    // still takes typed.bin.
    desktop().answerOpenFile(std::nullopt);
    desktop().click(129, 1008);
    desktop().click(129, 1006);
    dialog.runModal();
    EXPECT_EQ(desktop().openFileRequests().size(), 1u);
    EXPECT_EQ(dialog.cancelled, 0);
    EXPECT_EQ(dialog.fileName, "typed.bin");
}

TEST_F(FileNameDialog, CancelAfterBrowseKeepsTheNameItOpenedWith) {
    dialog.fileName = "before.bin";
    desktop().answerOpenFile(std::string("/images/browsed.bin"));
    desktop().click(129, 1008);
    // Browse changes only the field; CANCEL then discards it, so fileName stays what it was before
    // the run.
    desktop().click(129, 1007);
    dialog.runModal();
    EXPECT_EQ(dialog.cancelled, 1);
    EXPECT_EQ(dialog.fileName, "before.bin");
}

}  // namespace
}  // namespace tarvik
