// Message boxes, the open-file dialog and the notification-area icon of the Qt desktop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/System.h"
#include "tests/faces/qt/QtFixture.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {
namespace {

using tarvik::testing::QtTest;

// Adds nothing to QtTest; each test below gets a fresh offscreen desktop and probe from its SetUp.
class QtDialogs : public QtTest {};

// One message-box style and what the probe must see: the button labels in order, the default
// label, the label Escape maps to (empty when Escape maps to none), the icon name (empty for
// none), the label to click and the ID ShowMessageBox must return.
struct BoxCase {
    unsigned type;
    std::vector<std::string> buttons;
    std::string defaultButton;
    std::string escapeButton;
    std::string icon;
    std::string answer;
    int result;
};

TEST_F(QtDialogs, MessageBoxesShowCaptionTextButtonsAndIconAndReturnTheClickedButton) {
    // The kMB_DEFBUTTON2 case makes No the default and then clicks Yes, so the returned ID is
    // shown to follow the click and not the default.
    const BoxCase cases[] = {
        {kMB_OK | kMB_ICONEXCLAMATION, {"OK"}, "OK", "OK", "exclamation", "OK", kIDOK},
        {kMB_OKCANCEL, {"OK", "Cancel"}, "OK", "Cancel", "", "Cancel", kIDCANCEL},
        {kMB_YESNO | kMB_ICONQUESTION, {"Yes", "No"}, "Yes", "", "question", "No", kIDNO},
        {kMB_YESNO | kMB_ICONQUESTION | kMB_DEFBUTTON2,
         {"Yes", "No"},
         "No",
         "",
         "question",
         "Yes",
         kIDYES},
        {kMB_OK | kMB_ICONINFORMATION, {"OK"}, "OK", "OK", "information", "OK", kIDOK},
        {kMB_OK | kMB_ICONHAND, {"OK"}, "OK", "OK", "stop", "OK", kIDOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        std::optional<MessageBoxView> seen;
        bool clicked = false;
        // ShowMessageBox runs its own modal loop, so the inspection and the click are queued
        // before the call and run from inside that loop; capturing c, seen and clicked by
        // reference holds because the call returns only after the click.
        probe().runLater([&] {
            seen = probe().messageBox();
            clicked = probe().clickMessageBoxButton(c.answer);
        });
        // No owner is passed, so ownerTitle is expected empty for every case.
        int result = ShowMessageBox(nullptr, "Are you sure to update BIOS ?", "BIOS Check", c.type);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(result, c.result);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->caption, "BIOS Check");
        EXPECT_EQ(seen->text, "Are you sure to update BIOS ?");
        EXPECT_EQ(seen->buttons, c.buttons);
        EXPECT_EQ(seen->defaultButton, c.defaultButton);
        EXPECT_EQ(seen->escapeButton, c.escapeButton);
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_TRUE(seen->ownerTitle.empty());
    }
}

// Yes, No, Abort, Retry and Ignore carry the letters the system's boxes
// underline, and Alt with that letter answers the box; OK and Cancel have none.
// "Program Status" shows a line of the longest kind whole, wrapped in the
// list's width.
TEST_F(QtDialogs, ALongStatusLineShowsWhole) {
    // Template 107 carries the status list 1003; index -1 appends the line as the list's only
    // entry.
    Dialog page(107);
    ASSERT_TRUE(page.create());
    page.showWindow(kSW_SHOW);
    const std::string line =
        "Driver file not found: flash.sys, looked for in /home/someone/notebook/tools. Put "
        "flash.sys";
    page.listBox(1003)->insertString(-1, line);
    // Settles posted messages and pending paints, so the rendered view reflects the inserted line
    // and its wrapping.
    Deliver();
    std::optional<RenderedView> view = probe().view(*page.control(1003));
    ASSERT_TRUE(view.has_value());
    // The view must hold the text as a single entry, and textFits must report that it is drawn
    // without being cut.
    ASSERT_EQ(view->lines, std::vector<std::string>{line});
    EXPECT_TRUE(view->textFits) << "the line is cut";
    page.destroy();
}

TEST_F(QtDialogs, AltAndAButtonsLetterAnswersTheBox) {
    // mnemonics has one character per button in order, the letter that button underlines or '-'
    // for none; letter is the key pressed with Alt.
    struct AltCase {
        unsigned type;
        std::string mnemonics;
        char letter;
        int result;
    };
    // In the last case OK has no letter, so Alt+O leaves the box open and the fallback clicks the
    // last button, Cancel, giving kIDCANCEL; Alt+R in the Retry/Cancel box gives kIDRETRY.
    const AltCase cases[] = {
        {kMB_YESNO | kMB_ICONQUESTION, "YN", 'n', kIDNO},
        {kMB_YESNO | kMB_ICONQUESTION | kMB_DEFBUTTON2, "YN", 'y', kIDYES},
        {kMB_ABORTRETRYIGNORE, "ARI", 'i', kIDIGNORE},
        {kMB_RETRYCANCEL, "R-", 'r', kIDRETRY},
        {kMB_OKCANCEL, "--", 'o', kIDCANCEL},
    };
    // Shared with the fallbacks, which may outlive their round.
    auto round = std::make_shared<int>(0);
    for (const AltCase& c : cases) {
        SCOPED_TRACE(c.mnemonics);
        std::optional<MessageBoxView> seen;
        // Each box gets a new round number, so a fallback timer left over from an earlier box sees
        // the counter has moved on and does nothing to a later box.
        const int thisRound = ++*round;
        // round is captured by value, so the shared counter stays alive for timers that fire after
        // this loop iteration or the whole test has ended.
        probe().runLater([&, round, thisRound] {
            seen = probe().messageBox();
            if (c.letter) probe().pressAltInMessageBox(c.letter);
            // A box the letter did not close (a button clicks a moment after
            // its letter) is answered by its last button.
            probe().runAfter(1000, [this, round, thisRound] {
                auto open = probe().messageBox();
                // Clicks only when a box is still open and it is the one this timer was armed for.
                if (open && *round == thisRound) {
                    probe().clickMessageBoxButton(open->buttons.back());
                }
            });
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "Do you want to exit Tarvik program ?", "Tarvik message",
                                 c.type),
                  c.result);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->mnemonics, c.mnemonics);
    }
}

// Runs after tabs that reach the same stop start at one column whatever came
// before them on their line, right of the longest such start; the box keeps
// the text it was given.
TEST_F(QtDialogs, TabsInABoxTextLineUpInColumns) {
    const std::string text =
        "Usage:\n"
        "            /?\t\tShow this help usage\n"
        "            /sall\tSkip All Data\n"
        "            /sbuc\tSkip BU code\n"
        "\tThe default is updating all data\n";
    std::optional<MessageBoxView> seen;
    std::vector<std::optional<int>> x;
    probe().runLater([&] {
        seen = probe().messageBox();
        // The first three runs follow two tabs, one tab and one tab after names of other widths,
        // all reaching the same stop; "The default" follows a single tab at the line's start;
        // "/sall" is text before a tab, used as a left bound.
        for (const char* run : {"Show this", "Skip All", "Skip BU", "The default", "/sall"}) {
            x.push_back(probe().messageBoxTextX(run));
        }
        probe().clickMessageBoxButton("OK");
    });
    ShowMessageBox(nullptr, text, "Tarvik", kMB_OK | kMB_ICONINFORMATION);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->text, text);
    ASSERT_EQ(x.size(), 5u);
    // messageBoxTextX gives no value for a run it cannot find in the box, so every run must be
    // found before positions are compared.
    for (const auto& at : x) ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*x[0], *x[1]);
    EXPECT_EQ(*x[1], *x[2]);
    EXPECT_GT(*x[1], *x[4] + 20);  // right of "/sall" and the blanks before it
    // One tab from the line's start: indented, and left of the runs two stops further.
    EXPECT_GT(*x[3], 0);
    EXPECT_LT(*x[3], *x[2]);
}

TEST_F(QtDialogs, EscapeAnswersOnlyABoxThatHasCancelOrOkAlone) {
    struct Case {
        unsigned type;
        int result;
    };
    // A Yes/No box ignores Escape; the test then answers it with Yes.
    const Case cases[] = {{kMB_OK, kIDOK}, {kMB_OKCANCEL, kIDCANCEL}, {kMB_YESNO, kIDYES}};
    for (const Case& c : cases) {
        // The Yes click is queued behind the Escape press; it is what ends the Yes/No box, which
        // Escape leaves open, while the expected results show Escape alone ending the OK and
        // OK/Cancel boxes.
        probe().runLater([&] {
            probe().pressEscapeInMessageBox();
            probe().runLater([&] { probe().clickMessageBoxButton("Yes"); });
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.type), c.result) << c.type;
    }
}

TEST_F(QtDialogs, AMessageBoxBelongsToItsShownOwner) {
    Dialog owner(102);
    ASSERT_TRUE(owner.create());
    owner.showWindow(kSW_SHOW);
    Deliver();
    std::optional<MessageBoxView> seen;
    probe().runLater([&] {
        seen = probe().messageBox();
        probe().clickMessageBoxButton("OK");
    });
    // Control 1008 is passed as owner, yet ownerTitle is expected to be the title of the window
    // holding it; the null caption is expected to fall back to the program's base name.
    EXPECT_EQ(ShowMessageBox(owner.control(1008), "Program BIOS OK !!!!!!", nullptr, kMB_OK),
              kIDOK);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->ownerTitle, "Tarvik");
    EXPECT_EQ(seen->caption, ProgramBaseName()) << "a box without caption shows the program name";
}

TEST_F(QtDialogs, TheOpenFileDialogFiltersAndReturnsAnExistingFile) {
    std::string path = machine_.workDir() + "/new.bin";
    // Writes the file first so the answer names a file that exists.
    std::ofstream(path) << "image";
    OpenFileRequest request;
    request.defaultExtension = ".bin";
    request.filterName = "BinFiles";
    request.filterPattern = "*.bin";
    request.flags = kOFN_FILEMUSTEXIST | kOFN_PATHMUSTEXIST | kOFN_CREATEPROMPT |
                    kOFN_NOTESTFILECREATE | kOFN_NOCHANGEDIR;
    std::optional<FileDialogView> seen;
    probe().runLater([&] {
        seen = probe().fileDialog();
        probe().answerFileDialog(path);
    });
    EXPECT_EQ(desktop().openFileDialog(request), path);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->filters, std::vector<std::string>{"BinFiles (*.bin)"});
    // The request's ".bin" reaches the dialog without its leading dot.
    EXPECT_EQ(seen->defaultSuffix, "bin");
    // A missing name is the program's to ask about (see below).
    EXPECT_FALSE(seen->fileMustExist);
    EXPECT_EQ(seen->directory, machine_.workDir());
    EXPECT_EQ(seen->cutColumns, std::vector<std::string>{});

    // A cancelled dialog makes openFileDialog return no path.
    probe().runLater([&] { probe().answerFileDialog(std::nullopt); });
    EXPECT_EQ(desktop().openFileDialog(request), std::nullopt);

    // Without the question the file must exist.
    request.flags &= ~kOFN_CREATEPROMPT;
    // Cleared so the checks below see this third dialog and not the first one.
    seen.reset();
    probe().runLater([&] {
        seen = probe().fileDialog();
        probe().answerFileDialog(std::nullopt);
    });
    EXPECT_EQ(desktop().openFileDialog(request), std::nullopt);
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->fileMustExist);
}

TEST_F(QtDialogs, AMissingFileIsAskedAboutAndNoKeepsTheFileDialogOpen) {
    std::string missing = machine_.workDir() + "/new.bin";
    OpenFileRequest request;
    request.defaultExtension = ".bin";
    request.filterName = "BinFiles";
    request.filterPattern = "*.bin";
    request.flags = kOFN_FILEMUSTEXIST | kOFN_PATHMUSTEXIST | kOFN_CREATEPROMPT |
                    kOFN_NOTESTFILECREATE | kOFN_NOCHANGEDIR;
    std::vector<MessageBoxView> questions;
    int fileDialogsShown = 0;
    // The name, "No" (the file dialog comes back), the name again, "Yes".
    std::function<void(const char*)> pick = [&](const char* answer) {
        // Each answer is armed from the one before: the file dialog's answer arms the wait for the
        // question box, and a No arms pick again for the file dialog that reopens.
        probe().runWhenFileDialogShown([&, answer] {
            ++fileDialogsShown;
            probe().answerFileDialog(missing);
            probe().runWhenMessageBoxShown([&, answer] {
                if (auto box = probe().messageBox()) questions.push_back(*box);
                probe().clickMessageBoxButton(answer);
                // pick calls itself through the std::function it is stored in, which works because
                // the local pick lives until openFileDialog returns.
                if (std::string(answer) == "No") pick("Yes");
            });
        });
    };
    pick("No");
    // Only after Yes does the missing name come back as the chosen path.
    EXPECT_EQ(desktop().openFileDialog(request), missing);
    EXPECT_EQ(fileDialogsShown, 2);
    // One question is asked for each time the missing name is given.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text,
              missing + "\nThis file does not exist.\nDo you want to create it?");
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is created";
}

// While a message box is open its owner's window is disabled, as under every
// modal dialog, and it is enabled again afterwards.
TEST_F(QtDialogs, AMessageBoxDisablesItsOwnerWhileItIsOpen) {
    Dialog owner(102);
    ASSERT_TRUE(owner.create());
    owner.showWindow(kSW_SHOW);
    Deliver();
    // The owner starts enabled, so the disabled state seen below comes from the box.
    ASSERT_TRUE(probe().view(owner)->enabled);
    std::optional<RenderedView> during;
    probe().runWhenMessageBoxShown([&] {
        during = probe().view(owner);
        probe().clickMessageBoxButton("OK");
    });
    EXPECT_EQ(ShowMessageBox(owner.control(1008), "Program BIOS OK !!!!!!", nullptr, kMB_OK),
              kIDOK);
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(during->enabled);
    // Both the model and the widget must be enabled again once the box closes.
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(probe().view(owner)->enabled);

    // An owner disabled by someone else stays disabled.
    owner.enableWindow(false);
    probe().runWhenMessageBoxShown([&] { probe().clickMessageBoxButton("OK"); });
    ShowMessageBox(owner.control(1008), "text", nullptr, kMB_OK);
    EXPECT_FALSE(owner.isEnabled());
}

// A window that records the tray icon's callback messages.
class TrayOwner : public Dialog {
  public:
    // The message number the tray icon reports through; onMessage handles only this one and
    // returns false for every other message, leaving it to Dialog.
    static constexpr uint32_t kCallback = kWM_USER + 101;
    TrayOwner() : Dialog(102) {}
    // Each entry pairs the icon id from wParam with the mouse message from lParam.
    std::vector<std::pair<WPARAM, LPARAM>> notifications;

  protected:
    bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != kCallback) return false;
        notifications.emplace_back(wParam, lParam);
        result = 0;
        return true;
    }
};

TEST_F(QtDialogs, WithoutASystemTrayAStandInWindowTakesTheIconsClicks) {
    TrayOwner owner;
    ASSERT_TRUE(owner.create());
    TrayIconData icon;
    icon.window = &owner;
    icon.id = 128;
    icon.iconResource = 128;
    icon.callbackMessage = TrayOwner::kCallback;
    // The shown tip is expected to keep only kTrayTipChars of these characters.
    icon.tip = std::string(70, 'T');
    ASSERT_TRUE(desktop().trayIcon(TrayOperation::Add, icon));
    ASSERT_TRUE(probe().trayShown());
    ASSERT_TRUE(probe().trayUsesStandIn()) << "the offscreen platform has no notification area";
    EXPECT_EQ(probe().trayTip(), std::string(kTrayTipChars, 'T'));

    ASSERT_TRUE(probe().trayDoubleClick());
    ASSERT_TRUE(probe().trayRightClick());
    // The clicks reach the owner as posted messages, so they are recorded only after delivery.
    Deliver();
    // What the program acts on: the double-click, then the right button.
    std::vector<LPARAM> acted;
    // Any other mouse message the icon reports is filtered out; only the two acted on, and their
    // order, are compared.
    for (const auto& [id, message] : owner.notifications) {
        EXPECT_EQ(id, 128u);
        if (message == kWM_LBUTTONDBLCLK || message == kWM_RBUTTONDOWN) acted.push_back(message);
    }
    EXPECT_EQ(acted, (std::vector<LPARAM>{kWM_LBUTTONDBLCLK, kWM_RBUTTONDOWN}));

    TrayIconData other = icon;
    other.id = 7;
    // Deleting with an id that was never added fails and leaves the icon shown.
    EXPECT_FALSE(desktop().trayIcon(TrayOperation::Delete, other));
    EXPECT_TRUE(probe().trayShown());
    EXPECT_TRUE(desktop().trayIcon(TrayOperation::Delete, icon));
    EXPECT_FALSE(probe().trayShown());
    // With the icon gone there is nothing left to double-click.
    EXPECT_FALSE(probe().trayDoubleClick());
}

TEST_F(QtDialogs, AHiddenModalDialogWithNothingToWaitForIsCancelled) {
    class HidingDialog : public Dialog {
      public:
        HidingDialog() : Dialog(150) {}

      protected:
        // Hiding is posted instead of done here, so the show completes and the dialog is hidden
        // later from inside the modal loop.
        void onShowWindow(bool show) override {
            if (show) PostWindowMessage(this, kWM_USER + 1);
        }
        bool onMessage(uint32_t message, WPARAM, LPARAM, LRESULT&) override {
            if (message == kWM_USER + 1) showWindow(kSW_HIDE);
            return message == kWM_USER + 1;
        }
    } dialog;
    // Nothing calls endDialog, so doModal must return kIDCANCEL for the hidden dialog instead of
    // waiting forever.
    EXPECT_EQ(dialog.doModal(), kIDCANCEL);
}

}  // namespace
}  // namespace platform
