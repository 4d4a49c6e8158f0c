/*
 * Tests dialog lifetimes: modal runs answered by the scripted desktop, data exchange between
 * controls and members, the cancel paths, dialogs ended during initialisation, modeless creation,
 * default buttons, owner disabling and property sheets. Modal tests queue actions on desktop()
 * before calling doModal, and the desktop plays them while the modal loop waits. If an action has
 * no matching dialog, it stays in unmetActions, and the waiting dialog is cancelled and named in
 * dryCancels. Window records and the list of shown windows let tests check what was created and
 * displayed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/WindowFixture.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/PropertySheet.h"

namespace platform {
namespace {

using tarvik::testing::WindowTest;

class Dialogs : public WindowTest {};

// "Program Successfully": Yes and No end the dialog with their own results.
class SuccessDialog : public Dialog {
  public:
    SuccessDialog() : Dialog(140) {}
    std::vector<int> commands;

  protected:
    // Every command id is logged. The base handler still runs afterwards, so default handling is
    // kept after endDialog has set the result.
    void onCommand(int id, int code) override {
        commands.push_back(id);
        if (id == 1012) endDialog(kIDOK);
        if (id == 1013) endDialog(kIDCANCEL);
        Dialog::onCommand(id, code);
    }
};

TEST_F(Dialogs, ModalDialogAnsweredByAScriptedClick) {
    SuccessDialog dialog;
    // The click targets the dialog by template id. doModal returns the result set by the button's
    // endDialog.
    desktop().click(140, 1012);
    EXPECT_EQ(dialog.doModal(), kIDOK);
    EXPECT_EQ(dialog.commands, std::vector<int>{1012});
    EXPECT_FALSE(dialog.exists()) << "a modal run destroys its window";
    // Two windows were recorded; only the first, the dialog itself, was ever shown.
    ASSERT_EQ(desktop().windowRecords().size(), 2u);
    EXPECT_EQ(desktop().windowRecords()[0].caption, "Program Successfully");
    EXPECT_TRUE(desktop().windowRecords()[0].shown);
    EXPECT_FALSE(desktop().windowRecords()[1].shown);
    EXPECT_TRUE(desktop().dryCancels().empty());
    EXPECT_TRUE(desktop().unmetActions().empty());
}

TEST_F(Dialogs, ScriptRunningDryCancelsTheWaitingDialog) {
    SuccessDialog dialog;
    // Here the dialog is addressed by a caption that no window has. The click is never met, and
    // the modal run ends with IDCANCEL.
    desktop().click("No Such Dialog", 1012);
    EXPECT_EQ(dialog.doModal(), kIDCANCEL);
    EXPECT_EQ(desktop().unmetActions(),
              std::vector<std::string>{"click 1012 in \"No Such Dialog\""});
    EXPECT_EQ(desktop().dryCancels(), std::vector<std::string>{"Program Successfully"});
}

// A dialog whose check box is bound to a flag; OK takes it, cancel does not.
class FlagDialog : public Dialog {
  public:
    FlagDialog() : Dialog(102) {}
    // Bound to check box 1004 by doDataExchange. Starting at 1 makes the box checked at
    // initialisation, and control state is copied back only through updateData(true).
    int32_t launch = 1;
    int paints = 0;
    std::vector<std::string> log;

  protected:
    void doDataExchange(DataExchange& dx) override { dx.check(1004, launch); }
    bool onInitDialog() override {
        // The base initialisation runs first so the box already shows launch before it is logged.
        Dialog::onInitDialog();
        log.push_back(checkDlgButton(1004) ? "init checked" : "init unchecked");
        // Queued before the first paint, as the main window does in watch mode.
        PostWindowMessage(button(1012), kWM_LBUTTONDOWN);
        PostWindowMessage(button(1012), kWM_LBUTTONUP);
        return true;
    }
    void onCommand(int id, int code) override {
        log.push_back("command " + std::to_string(id));
        if (id == 1012) updateData(true);
        Dialog::onCommand(id, code);
    }
    void onPaint() override { log.push_back("paint"); }
};

// Trace: init shows the box checked, the posted click on 1012 is handled and then the paint. The
// scripted click unchecks 1004, and Enter sends command 1, which takes the unchecked box into
// launch and ends the dialog with IDOK.
TEST_F(Dialogs, DataExchangeAndInputQueuedBeforeThePaint) {
    FlagDialog dialog;
    desktop().click(102, 1004);     // uncheck
    desktop().command(102, kIDOK);  // Enter
    EXPECT_EQ(dialog.doModal(), kIDOK);
    EXPECT_EQ(dialog.launch, 0);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init checked", "command 1012", "paint",
                                                    "command 1004", "command 1"}));
}

TEST_F(Dialogs, CloseAndEscapeCancelWithoutTakingTheControls) {
    FlagDialog dialog;
    desktop().click(102, 1004);
    // The close request becomes command 2 and ends the dialog without updateData, so launch keeps
    // 1 although the box was unchecked.
    desktop().systemCommand(102, kSC_CLOSE);
    EXPECT_EQ(dialog.doModal(), kIDCANCEL);
    EXPECT_EQ(dialog.launch, 1) << "the cancel path does not save the check box";
    EXPECT_EQ(dialog.log.back(), "command 2");
}

class EndsAtOnce : public Dialog {
  public:
    EndsAtOnce() : Dialog(152) {}

  protected:
    bool onInitDialog() override {
        // When endDialog is called during initialisation, doModal returns that value and the
        // window is never shown.
        endDialog(42);
        return true;
    }
};

TEST_F(Dialogs, DialogEndedDuringInitialisationIsNeverShown) {
    EndsAtOnce dialog;
    EXPECT_EQ(dialog.doModal(), 42);
    EXPECT_TRUE(desktop().shownWindows().empty());
    // An id with no template fails both ways: doModal returns -1 and create returns false.
    Dialog missing(9999);
    EXPECT_EQ(missing.doModal(), -1);
    EXPECT_FALSE(missing.create());
}

TEST_F(Dialogs, ModelessDialogIsCreatedHiddenAndShownOnRequest) {
    Dialog progress(138);
    // create builds a modeless dialog hidden, with no owner, and with its caption and controls
    // taken from the template.
    ASSERT_TRUE(progress.create());
    EXPECT_TRUE(progress.exists());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.owner(), nullptr);
    EXPECT_EQ(progress.text(), "Programming");
    EXPECT_EQ(progress.controls().size(), 4u);
    progress.showWindow(kSW_SHOWNORMAL);
    EXPECT_TRUE(progress.isWindowVisible());
    // UpdateWindow performs the pending paint, so nothing is left to paint afterwards.
    UpdateWindow(&progress);
    EXPECT_FALSE(progress.needsPaint());
    progress.showWindow(kSW_HIDE);
    // The dialog was hidden again, yet it is still counted, so shownWindows records every window
    // that was ever shown.
    EXPECT_EQ(desktop().shownWindows().size(), 1u);
    progress.destroy();
    EXPECT_FALSE(progress.exists());
}

TEST_F(Dialogs, DefaultButtonAndTopmost) {
    Dialog fileName(129);
    ASSERT_TRUE(fileName.create());
    EXPECT_EQ(fileName.defaultButton(), 1006);
    // Moving the default to 1008 also takes the default state away from 1006.
    fileName.setDefaultButton(1008);
    EXPECT_EQ(fileName.defaultButton(), 1008);
    EXPECT_FALSE(fileName.button(1006)->isDefault());
    Dialog success(140);
    ASSERT_TRUE(success.create());
    EXPECT_EQ(success.defaultButton(), 0);
    // Template 140 has no default button, so its default command falls back to IDOK.
    EXPECT_EQ(success.defaultCommand(), kIDOK);
    EXPECT_FALSE(success.isTopmost());
    success.setTopmost(true);
    EXPECT_TRUE(success.isTopmost());
}

TEST_F(Dialogs, ModalRunDisablesItsOwner) {
    Dialog owner(102);
    ASSERT_TRUE(owner.create());
    SuccessDialog child;
    child.setOwner(&owner);
    bool ownerEnabledDuringRun = true;
    // The callback is queued before the click, so it runs inside the modal loop while the owner is
    // disabled. The owner is enabled again once doModal returns.
    desktop().run([&] { ownerEnabledDuringRun = owner.isEnabled(); });
    desktop().click(140, 1013);
    EXPECT_EQ(child.doModal(), kIDCANCEL);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.isEnabled());
}

// Pages and a sheet that log their initialisation and activation.
std::vector<std::string> pageLog;

class LoggingPage : public PropertyPage {
  public:
    explicit LoggingPage(int templateId) : PropertyPage(templateId) {}

  protected:
    bool onInitDialog() override {
        pageLog.push_back("init " + caption());
        return PropertyPage::onInitDialog();
    }
    bool onSetActive() override {
        pageLog.push_back("active " + caption());
        return true;
    }
};

class LoggingSheet : public PropertySheetWindow {
  protected:
    bool onInitDialog() override {
        PropertySheetWindow::onInitDialog();
        // The base initialisation has already activated page 0, which creates General. Activating
        // page 1 creates Advanced, and going back to page 0 reactivates General without
        // initialising it again.
        setActivePage(1);
        setActivePage(0);
        return true;
    }
};

TEST_F(Dialogs, PropertySheetCreatesEachPageOnFirstActivation) {
    pageLog.clear();
    Dialog window(102);
    ASSERT_TRUE(window.create());
    LoggingPage general(107);
    LoggingPage advanced(108);
    LoggingSheet sheet;
    sheet.addPage(general);
    sheet.addPage(advanced);
    ASSERT_TRUE(sheet.create(window, window.control(1000)->rect(), kWS_VISIBLE | kWS_TABSTOP,
                             kWS_EX_CONTROLPARENT));
    // Each page is initialised only on its first activation, which is why "init General" appears
    // once.
    EXPECT_EQ(pageLog, (std::vector<std::string>{"init General", "active General", "init Advanced",
                                                 "active Advanced", "active General"}));
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_TRUE(general.isVisible());
    EXPECT_TRUE(advanced.exists());
    EXPECT_FALSE(advanced.isVisible());
    EXPECT_TRUE(general.isEnabled());
    EXPECT_EQ(sheet.rect(), (Rect{7, 0, 368, 240}));
    // A lookup on the outer window reaches the control inside the active page.
    EXPECT_EQ(window.findChild(1003), general.control(1003));

    // A renderer's tab click arrives as kPSM_SETCURSEL.
    pageLog.clear();
    // wParam is the page index. Advanced already exists, so it logs only its activation.
    sheet.sendMessage(kPSM_SETCURSEL, 1, 0);
    EXPECT_EQ(pageLog, std::vector<std::string>{"active Advanced"});
    EXPECT_TRUE(advanced.isVisible());
    EXPECT_FALSE(general.isVisible());
    // An index past the last page is refused.
    EXPECT_FALSE(sheet.setActivePage(5));
}

TEST_F(Dialogs, APageDestroyedBeforeItsSheetLeavesIt) {
    Dialog window(102);
    ASSERT_TRUE(window.create());
    LoggingSheet sheet;
    LoggingPage general(107);
    {
        LoggingPage advanced(108);
        sheet.addPage(general);
        sheet.addPage(advanced);
        ASSERT_TRUE(sheet.create(window, window.control(1000)->rect(), kWS_VISIBLE, 0));
        ASSERT_TRUE(sheet.setActivePage(1));
    }
    EXPECT_EQ(sheet.pageCount(), 1);
    EXPECT_EQ(sheet.page(0), &general);
    EXPECT_EQ(sheet.activePage(), nullptr);
    EXPECT_TRUE(sheet.setActivePage(0));
    EXPECT_TRUE(general.isVisible());
}

}  // namespace
}  // namespace platform
