/*
 * Tests the console desktop, which stands in for windows on plain text. Each test calls useInput
 * to install a ConsoleDesktop built on string streams, then drives message boxes, dialogs,
 * property sheets, tray icons, progress bars or open-file requests through the shared window
 * layer. It checks what they print and what the input lines made them do. Test dialogs record
 * their onCommand calls in members or in the global commandLog, so the mapping from a typed line
 * to a button, page or check box can be compared. Output accumulates across useInput calls, so
 * loops clear it with out_.str("") before each case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "faces/console/ConsoleDesktop.h"
#include "os/Files.h"
#include "tests/window/WindowFixture.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/PropertySheet.h"

namespace platform {
namespace {

// A console on string streams, installed as the desktop for one test.
class Console : public tarvik::testing::WindowTest {
  protected:
    // Makes a new console for every call. in_.clear() resets the end-of-file flag left by an
    // earlier run, so the new text can be read. terminal decides whether progress bars are drawn.
    // discardTypedAhead makes input that was already waiting count as typed before the box
    // appeared.
    void useInput(const std::string& text, bool terminal = false, bool discardTypedAhead = false) {
        in_.clear();
        in_.str(text);
        console_ = std::make_unique<ConsoleDesktop>(in_, out_, terminal, false, discardTypedAhead);
        SetDesktop(console_.get());
    }
    void TearDown() override {
        // Puts the fixture's own desktop back before the base teardown, so later code does not
        // reach this console after its streams are gone with the fixture.
        SetDesktop(&desktop());
        WindowTest::TearDown();
    }
    std::string output() const { return out_.str(); }

    // useInput refills in_ but never empties out_.
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<ConsoleDesktop> console_;
};

// buttons is the line printed after the caption and the text. result is the ID that ShowMessageBox
// must return for that input.
struct BoxCase {
    const char* name;
    unsigned type;
    const char* input;
    int result;
    const char* buttons;
};

TEST_F(Console, MessageBoxesPrintAndReadTheAnswer) {
    const BoxCase cases[] = {
        {"OK by label", kMB_OK, "ok\n", kIDOK, "[OK]  (Enter: OK)"},
        {"OK at end of input", kMB_OK | kMB_ICONEXCLAMATION, "", kIDOK, "[OK]  (Enter: OK)"},
        {"Cancel in any case", kMB_OKCANCEL, "  CANCEL \n", kIDCANCEL,
         "[OK] [Cancel]  (Enter: OK)"},
        {"empty line takes OK", kMB_OKCANCEL, "\n", kIDOK, "[OK] [Cancel]  (Enter: OK)"},
        {"end of input takes Cancel", kMB_OKCANCEL, "", kIDCANCEL, "[OK] [Cancel]  (Enter: OK)"},
        {"Yes", kMB_YESNO | kMB_ICONQUESTION, "yes\n", kIDYES, "[Yes] [No]  (Enter: Yes)"},
        {"end of input takes No", kMB_YESNO, "", kIDNO, "[Yes] [No]  (Enter: Yes)"},
        {"unknown answer asks again", kMB_YESNO, "maybe\nno\n", kIDNO, "[Yes] [No]  (Enter: Yes)"},
        {"second default button", kMB_YESNO | kMB_DEFBUTTON2, "\n", kIDNO,
         "[Yes] [No]  (Enter: No)"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        out_.str("");
        useInput(c.input);
        EXPECT_EQ(ShowMessageBox(nullptr, "Battery Check Error !", "Check Power", c.type),
                  c.result);
        std::string expected =
            std::string("Check Power\nBattery Check Error !\n") + c.buttons + "\n";
        // Only the prefix is compared, because an unknown answer such as "maybe" prints the box's
        // prompt again after the button line.
        EXPECT_EQ(output().substr(0, expected.size()), expected);
    }
    // Text is printed as it is, line breaks included; tabs reach the next
    // stop of eight characters in blanks.
    out_.str("");
    useInput("\n");
    ShowMessageBox(nullptr, "line one\n\nline two\n\t\t\nab\tc\n    /sall\tSkip", "Warning",
                   kMB_OKCANCEL);
    // Tabs advance to the next multiple of eight. "\t\t" from column 0 gives 16 blanks. "ab" ends
    // at column 2, so 6 blanks reach column 8. "    /sall" is 9 wide, so 7 blanks reach column 16.
    EXPECT_EQ(output(), "Warning\nline one\n\nline two\n" + std::string(16, ' ') +
                            "\nab      c\n    /sall       Skip\n[OK] [Cancel]  (Enter: OK)\n");
}

// A box's note (its cause and what to do) is printed before the box, so the
// question comes last; the box's text stays as it is.
TEST_F(Console, ANoteIsPrintedBeforeTheBox) {
    useInput("\n");
    ShowMessageBox(nullptr, "Battery Check Error !", "Check Power", kMB_OK,
                   "Battery at 10 %, at least 20 % needed.");
    EXPECT_EQ(output(),
              "Battery at 10 %, at least 20 % needed.\nCheck Power\nBattery Check Error !\n"
              "[OK]  (Enter: OK)\n");
}

// On a keyboard, what was typed before the box appeared does not answer it.
TEST_F(Console, TypedAheadAnswersNoBoxWhenDiscarded) {
    useInput("OK\n", false, true);
    EXPECT_EQ(ShowMessageBox(nullptr, "Are you sure ?", "Warning", kMB_OKCANCEL), kIDCANCEL);
    EXPECT_NE(output().find("(end of input: Cancel)"), std::string::npos) << output();
    useInput("OK\n");
    EXPECT_EQ(ShowMessageBox(nullptr, "Are you sure ?", "Warning", kMB_OKCANCEL), kIDOK);
}

TEST_F(Console, ListLinesArePrintedWhenAdded) {
    useInput("");
    Dialog page(107);
    ASSERT_TRUE(page.create());
    page.listBox(1002)->addString("BIOS Version   : 1.20");
    page.listBox(1003)->insertString(-1, "Program BIOS OK !!!!!!");
    page.listBox(1006)->addString("CheckSum       : 0x1200");
    // Selecting a line prints nothing more, so exactly three lines are expected. Each list id
    // prints under its own label: 1002 ROM, 1003 status, 1006 new image.
    page.listBox(1003)->setCurSel(0);
    EXPECT_EQ(output(),
              "[ROM BIOS Information] BIOS Version   : 1.20\n"
              "[Program Status] Program BIOS OK !!!!!!\n"
              "[NEW BIOS Information] CheckSum       : 0x1200\n");
}

// "Edit File Name" as the program uses it: OK takes the field, CANCEL does not.
class FileNameDialog : public Dialog {
  public:
    // cancelled stays -1 until a button is handled, so each case also proves that some button was
    // reached.
    FileNameDialog() : Dialog(129) {}
    std::string fileName = "old.bin";
    int cancelled = -1;

  protected:
    bool onInitDialog() override {
        // The field is set before the base runs, so the console prints "Field: old.bin" when the
        // dialog appears.
        setDlgItemText(1005, fileName);
        return Dialog::onInitDialog();
    }
    // 1006 copies the field and ends with OK. 1007 or kIDCANCEL ends with Cancel and leaves
    // fileName untouched.
    void onCommand(int id, int code) override {
        if (id == 1006) {
            cancelled = 0;
            fileName = dlgItemText(1005);
            endDialog(kIDOK);
        } else if (id == 1007 || id == kIDCANCEL) {
            cancelled = 1;
            endDialog(kIDCANCEL);
        } else {
            Dialog::onCommand(id, code);
        }
    }
};

struct FileNameCase {
    const char* input;
    int cancelled;
    const char* fileName;
};

TEST_F(Console, FileNameDialogReadsALine) {
    // "cancel" matches the label CANCEL regardless of case. An empty line presses the default OK
    // with the field as it was.
    const FileNameCase cases[] = {
        {"new.bin\n", 0, "new.bin"},
        {"\n", 0, "old.bin"},        // the default button with the field as it was
        {"cancel\n", 1, "old.bin"},  // a button's label presses it
        {"", 1, "old.bin"},          // end of input cancels
    };
    for (const FileNameCase& c : cases) {
        SCOPED_TRACE(c.input);
        useInput(c.input);
        FileNameDialog dialog;
        dialog.doModal();
        EXPECT_EQ(dialog.cancelled, c.cancelled);
        EXPECT_EQ(dialog.fileName, c.fileName);
    }
    EXPECT_NE(
        output().find("== Edit File Name ==\n  Please Edit BIOS File Name:\n  Field: old.bin\n"
                      "Buttons: [OK] [CANCEL] [Browse.....]  (Enter: OK)\n"),
        std::string::npos)
        << output();
}

// Records the key data the password field receives.
class KeyRecorder : public WindowSubclass {
  public:
    // Sees each kWM_CHAR before the edit's own procedure, then passes it on so the edit still
    // builds its text.
    LRESULT windowProc(Window& w, uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == kWM_CHAR) scanCodes.push_back(ScanCodeOf(lParam));
        return w.windowProc(message, wParam, lParam);
    }
    std::vector<uint32_t> scanCodes;
};

class PasswordDialog : public Dialog {
  public:
    explicit PasswordDialog(KeyRecorder& recorder) : Dialog(150), recorder_(recorder) {}

  protected:
    bool onInitDialog() override {
        edit(1009)->setSubclass(&recorder_);
        return Dialog::onInitDialog();
    }
    void onOK() override {
        typed = edit(1009)->text();
        shown = edit(1009)->displayText();
        Dialog::onOK();
    }

  public:
    std::string typed;
    std::string shown;

  private:
    KeyRecorder& recorder_;
};

TEST_F(Console, PasswordLineIsTypedAsKeysWithScanCodes) {
    useInput("Ab1\n");
    KeyRecorder recorder;
    PasswordDialog dialog(recorder);
    EXPECT_EQ(dialog.doModal(), kIDOK);
    // The typed line arrives as one character message per key, with the PC scan code of the key.
    // 'A' and 'a' share a key, so case does not change the code.
    EXPECT_EQ(recorder.scanCodes, (std::vector<uint32_t>{0x1E, 0x30, 0x02}));
    EXPECT_EQ(dialog.typed, "Ab1");
    // The password field shows one '*' per typed character.
    EXPECT_EQ(dialog.shown, "***");

    // End of input sends no keys at all and cancels the dialog.
    useInput("");
    KeyRecorder none;
    PasswordDialog cancelled(none);
    EXPECT_EQ(cancelled.doModal(), kIDCANCEL);
    EXPECT_TRUE(none.scanCodes.empty());
}

// The main window with its two pages, logging what the user's lines do.
std::vector<std::string> commandLog;

// Logs the page caption with the command id, so the log shows which page a line reached, then
// keeps the default handling.
class Page : public PropertyPage {
  public:
    using PropertyPage::PropertyPage;

  protected:
    void onCommand(int id, int code) override {
        commandLog.push_back(caption() + " " + std::to_string(id));
        PropertyPage::onCommand(id, code);
    }
};

class MainWindow : public Dialog {
  public:
    // Both pages are added before the window exists. The sheet itself is created in onInitDialog,
    // at the rectangle of control 1000.
    MainWindow() : Dialog(102), general_(107), advanced_(108) {
        sheet_.addPage(general_);
        sheet_.addPage(advanced_);
    }
    Page& advanced() { return advanced_; }

  protected:
    bool onInitDialog() override {
        Dialog::onInitDialog();
        sheet_.create(*this, control(1000)->rect(), kWS_VISIBLE | kWS_TABSTOP,
                      kWS_EX_CONTROLPARENT);
        return true;
    }
    void onCommand(int id, int code) override {
        commandLog.push_back("Main " + std::to_string(id));
        Dialog::onCommand(id, code);
    }

  private:
    Page general_;
    Page advanced_;
    PropertySheetWindow sheet_;
};

// Trace: "Program BIOS" presses 1005 on General. "advanced" switches pages. "keep dmi data"
// toggles 1005 on Advanced. "launch program…" toggles the main window's 1004 from [ ] to [x].
// "PROGRAM BIOS" again reaches General, case ignored. "no such thing" prints the label hint.
// "exit" sends 1008, then end of input sends 2.
TEST_F(Console, LinesPressButtonsToggleCheckBoxesAndSwitchPages) {
    commandLog.clear();
    useInput(
        "Program BIOS\nadvanced\nkeep dmi data\nGeneral\nlaunch program at system startup\n"
        "PROGRAM BIOS\nno such thing\nexit\n");
    MainWindow window;
    EXPECT_EQ(window.doModal(), kIDCANCEL);
    // This window leaves Exit (1008) alone; the end of input then cancels (2).
    EXPECT_EQ(commandLog, (std::vector<std::string>{"General 1005", "Advanced 1005", "Main 1004",
                                                    "General 1005", "Main 1008", "Main 2"}));
    // Once doModal returns, the pages' windows no longer exist.
    EXPECT_FALSE(window.advanced().exists());
    std::string out = output();
    EXPECT_NE(out.find("Pages: <General> Advanced\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Pages: General <Advanced>\n"), std::string::npos);
    EXPECT_NE(out.find("  [x] Keep DMI DATA\n"), std::string::npos);
    EXPECT_NE(out.find("  [ ] Launch program at system startup\n"), std::string::npos);
    EXPECT_NE(out.find("  [x] Launch program at system startup\n"), std::string::npos);
    EXPECT_NE(out.find("Buttons: [Exit] [Help] [OK] [LOAD BIOS BINARY FILE]"), std::string::npos);
    EXPECT_NE(out.find("Type a button's label"), std::string::npos);
}

TEST_F(Console, DisabledButtonsAreNotPressed) {
    commandLog.clear();
    useInput("help\n");
    // With 1011 disabled, "help" names a known button that is not pressed. The console marks it as
    // "(Help)", prints a notice, and end of input then cancels.
    struct DisableHelp : Dialog {
        DisableHelp() : Dialog(102) {}
        bool onInitDialog() override {
            enableControl(1011, false);
            return Dialog::onInitDialog();
        }
    } dialog;
    EXPECT_EQ(dialog.doModal(), kIDCANCEL);
    EXPECT_NE(output().find("(Help)"), std::string::npos);
    EXPECT_NE(output().find("Help is not available now."), std::string::npos);
}

// The main window hidden in the notification area, shown by a double-click.
class TrayWindow : public Dialog {
  public:
    TrayWindow() : Dialog(102) {}
    std::vector<std::string> log;

  protected:
    bool onInitDialog() override {
        Dialog::onInitDialog();
        // Posted rather than handled at once, so the move to the tray happens from the message
        // queue once the modal loop runs.
        PostWindowMessage(this, kWM_USER + 200);
        return true;
    }
    bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT&) override {
        if (message == kWM_USER + 200) {  // go to the tray
            showWindow(kSW_HIDE);
            CurrentDesktop().trayIcon(TrayOperation::Add,
                                      {this, 128, 128, kWM_USER + 101, std::string(70, 't')});
            return true;
        }
        if (message == kWM_USER + 101) {
            log.push_back("tray " + std::to_string(wParam) + " " + std::to_string(lParam));
            // Only this value shows the window and deletes the icon. Other mouse messages are just
            // logged.
            if (lParam == kWM_LBUTTONDBLCLK) {
                CurrentDesktop().trayIcon(TrayOperation::Delete, {this, 128, 0, 0, ""});
                showWindow(kSW_SHOWNORMAL);
            }
            return true;
        }
        return false;
    }
};

TEST_F(Console, NotificationAreaReadsShowAndExit) {
    useInput("hello\nexit\nshow\nExit\n");
    TrayWindow window;
    EXPECT_EQ(window.doModal(), kIDCANCEL);
    // "hello" prints the hint and sends nothing. "exit" and "show" each reach the callback with
    // wParam 128. "show" arrives as the double-click, and "Exit" then ends the shown window.
    EXPECT_EQ(window.log, (std::vector<std::string>{"tray 128 516", "tray 128 515"}));
    std::string out = output();
    EXPECT_NE(out.find(std::string(63, 't') + ": in the notification area (type show or exit)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(std::string(64, 't')), std::string::npos) << "the tip is cut to 63";
    EXPECT_NE(out.find("Type show or exit."), std::string::npos);
}

// A notification of the icon is a line of its own, for the icon shown only,
// its text escaped.
TEST_F(Console, TrayNoticeIsALineForTheShownIconOnly) {
    useInput("");
    const TrayIconData icon{nullptr, 128, 128, kWM_USER + 101, "tip"};
    TrayIconData other = icon;
    other.id = 129;
    // A notice is refused before the icon is added, for another id, and after the icon is deleted.
    // Only the notice for the shown icon prints.
    EXPECT_FALSE(CurrentDesktop().trayNotice(icon, "Tarvik", "before the icon"));
    ASSERT_TRUE(CurrentDesktop().trayIcon(TrayOperation::Add, icon));
    EXPECT_FALSE(CurrentDesktop().trayNotice(other, "Tarvik", "another icon"));
    EXPECT_TRUE(CurrentDesktop().trayNotice(icon, "Tarvik", "refused\n\x1b[2J"));
    ASSERT_TRUE(CurrentDesktop().trayIcon(TrayOperation::Delete, icon));
    EXPECT_FALSE(CurrentDesktop().trayNotice(icon, "Tarvik", "after the icon"));
    // The newline and ESC are escaped as hex, so the notice stays one line and sends no terminal
    // command.
    EXPECT_EQ(output(), "[Tarvik] refused\\x0a\\x1b[2J\n");
}

TEST_F(Console, NotificationAreaLetsTimersRunAndEndOfInputCancels) {
    useInput("\n\n");
    struct Polling : TrayWindow {
        int ticks = 0;
        bool onInitDialog() override {
            TrayWindow::onInitDialog();
            // A five-minute timer. The assertion on the elapsed time shows the fixture clock jumps
            // to each deadline instead of waiting for real.
            SetTimer(this, 1, 5 * 60 * 1000);
            return true;
        }
        void onTimer(unsigned) override { ++ticks; }
    } window;
    uint64_t start = clock().nowMs();
    EXPECT_EQ(window.doModal(), kIDCANCEL);
    EXPECT_EQ(window.ticks, 2) << "each empty line lets one tick run, then input ends";
    // Two empty lines give two ticks, so the clock moves by exactly 2 × 300000 = 600000 ms.
    EXPECT_EQ(clock().nowMs() - start, 2u * 5 * 60 * 1000);
}

TEST_F(Console, ProgressBarIsDrawnOnlyOnATerminal) {
    for (bool terminal : {true, false}) {
        out_.str("");
        useInput("", terminal);
        Dialog progress(138);
        ASSERT_TRUE(progress.create());
        ProgressBar* bar = progress.progressBar(1015);
        // Position 40000 of 80000 is half the range, so 20 of the bar's 40 cells are '#' and it
        // reads 50%.
        bar->setRange32(0, 80000);
        progress.showWindow(kSW_SHOWNORMAL);
        bar->setPos(40000);
        bar->setPos(80000);
        progress.showWindow(kSW_HIDE);
        std::string out = output();
        EXPECT_NE(
            out.find("== Programming ==\n  Please wait while Tarvik update your system BIOS.\n"),
            std::string::npos)
            << out;
        EXPECT_EQ(out.find("[####################                    ] 50%") != std::string::npos,
                  terminal)
            << out;
        EXPECT_EQ(out.find("100%") != std::string::npos, terminal);
    }
}

TEST_F(Console, OpenFileDialogAsksUntilTheFileExists) {
    machine_.writeFile("bios.bin", "x");
    // "missing.bin" fails with "File not found." and the console asks again. "bios" then gets the
    // default ".bin" added and is joined to the current directory.
    useInput("missing.bin\nbios\n");
    OpenFileRequest request{nullptr, ".bin", "BinFiles",
                            "*.bin", "",     kOFN_FILEMUSTEXIST | kOFN_PATHMUSTEXIST};
    std::optional<std::string> path = CurrentDesktop().openFileDialog(request);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, JoinPath(CurrentDirectory(), "bios.bin"));
    EXPECT_NE(output().find("File not found."), std::string::npos);

    // An empty line cancels, and so does end of input.
    useInput("\n");
    EXPECT_FALSE(CurrentDesktop().openFileDialog(request).has_value());
    useInput("");
    EXPECT_FALSE(CurrentDesktop().openFileDialog(request).has_value());
}

TEST_F(Console, AMissingFileThatMayBeCreatedIsAskedAbout) {
    machine_.writeFile("bios.bin", "x");
    OpenFileRequest request{nullptr,
                            ".bin",
                            "BinFiles",
                            "*.bin",
                            "",
                            kOFN_FILEMUSTEXIST | kOFN_PATHMUSTEXIST | kOFN_CREATEPROMPT |
                                kOFN_NOTESTFILECREATE | kOFN_NOCHANGEDIR};
    const std::string missing = JoinPath(CurrentDirectory(), "new.bin");
    struct Case {
        const char* input;
        std::optional<std::string> chosen;
    };
    // The case "new.bin\n\n" shows Yes as the default answer. A missing folder is refused
    // outright, so the empty line that follows is no answer to a create prompt.
    const Case cases[] = {
        {"new\nyes\n", missing},                                            // Yes takes the name
        {"new.bin\nno\nbios\n", JoinPath(CurrentDirectory(), "bios.bin")},  // No asks again
        {"new.bin\n\n", missing},                                           // Yes is the default
        {"new.bin\nno\n\n", std::nullopt},                                  // then cancelled
        {"no-such-dir/new.bin\n\n", std::nullopt},  // a missing folder is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        out_.str("");
        useInput(c.input);
        EXPECT_EQ(CurrentDesktop().openFileDialog(request), c.chosen);
        // Accepting a name must never create the file.
        EXPECT_FALSE(FileExists(missing)) << "nothing is created";
    }
    useInput("new.bin\nyes\n");
    CurrentDesktop().openFileDialog(request);
    EXPECT_NE(output().find(missing + "\nThis file does not exist.\nDo you want to create it?\n"
                                      "[Yes] [No]"),
              std::string::npos)
        << output();
    // When creating is allowed, a missing file gets the create question instead of "File not
    // found.".
    EXPECT_EQ(output().find("File not found."), std::string::npos);
}

TEST_F(Console, AWindowWithoutCaptionPrintsNoHeading) {
    useInput("");
    Dialog logo(143);
    ASSERT_TRUE(logo.create());
    logo.showWindow(kSW_SHOW);
    Dialog progress(138);
    ASSERT_TRUE(progress.create());
    progress.showWindow(kSW_SHOWNORMAL);
    // Template 143 has no caption, so no empty heading is printed, and the first heading in the
    // output is the progress window's.
    EXPECT_EQ(output().find("==  =="), std::string::npos) << output();
    EXPECT_EQ(output().find("=="), output().find("== Programming ==")) << output();
}

// Enter (an empty line) presses the push button that has the focus, as in a
// window, and the default command only where no push button has it.
TEST_F(Console, AnEmptyLinePressesTheFocusedPushButton) {
    class Recording : public Dialog {
      public:
        explicit Recording(int templateId) : Dialog(templateId) {}
        int command = 0;

      protected:
        // Records the first command and ends the dialog with it, so an empty line yields exactly
        // one command.
        void onCommand(int id, int) override {
            command = id;
            endDialog(id);
        }
    };
    struct Case {
        int templateId;
        int command;
    };
    // "Program Successfully" starts on "Yes" (1012); "Edit File Name" on its field.
    const Case cases[] = {{140, 1012}, {129, 1006}};
    // An empty line presses the push button that starts with the focus; where the focus starts on
    // a field, it gives the default command instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        useInput("\n");
        Recording dialog(c.templateId);
        dialog.doModal();
        EXPECT_EQ(dialog.command, c.command);
    }
}

}  // namespace
}  // namespace platform
