// Input on Qt widgets reaches the window model as window messages: keys with
// their scan codes, clicks that answer modal dialogs, the close box, Enter and
// Escape, the context menu; and model changes reach the widgets.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/faces/qt/QtFixture.h"
#include "tests/support/Wait.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/Input.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {
namespace {

using tarvik::testing::QtTest;

// Shares QtTest's offscreen desktop, probe and Deliver pump.
class QtInput : public QtTest {};

// One recorded message with both of its parameters.
struct Received {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records the key messages a control receives and passes everything on.
class KeyRecorder : public WindowSubclass {
  public:
    // Only key messages are recorded, but every message goes on to the window's own procedure, so
    // the field still acts on each key.
    LRESULT windowProc(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == kWM_KEYDOWN || message == kWM_CHAR || message == kWM_KEYUP)
            received.push_back({message, wParam, lParam});
        return window.windowProc(message, wParam, lParam);
    }
    std::vector<Received> received;
};

// A dialog that records its commands and system commands (and ends on none).
class RecordingDialog : public Dialog {
  public:
    explicit RecordingDialog(int templateId) : Dialog(templateId) {}
    std::vector<int> commands;
    std::vector<uint32_t> systemCommands;

  protected:
    // Records the id, then lets Dialog handle it, so OK and Cancel still end a modal dialog.
    void onCommand(int id, int notifyCode) override {
        commands.push_back(id);
        Dialog::onCommand(id, notifyCode);
    }
    // Records each system command and returns false for all of them.
    bool onSysCommand(uint32_t command) override {
        systemCommands.push_back(command);
        return false;
    }
};

// Used as the virtual key of the keypad digit case.
constexpr uint32_t kKeypad1 = 0x61;

// text is what the key types (empty for keys that type nothing); virtualKey must arrive unchanged
// in wParam of the key-down message.
struct KeyCase {
    const char* name;
    const char* text;
    uint32_t virtualKey;
    uint32_t scanCode;       // as the platform delivers it; 0: none
    uint32_t expectedScan;   // what the model receives
    char expectedCharacter;  // 0: no kWM_CHAR
    const char* fieldText;   // what the model's field holds afterwards
};

TEST_F(QtInput, KeysReachAPasswordFieldWithTheirScanCodes) {
    // Scan code 0 means the platform gave none; the model is then expected to take the US-layout
    // code, 0x10 for 'q'.
    const KeyCase cases[] = {
        {"letter", "a", 'A', 0x1E, 0x1E, 'a', "a"},
        {"shifted letter", "A", 'A', 0x1E, 0x1E, 'A', "A"},
        {"digit", "7", '7', 0x08, 0x08, '7', "7"},
        {"keypad digit", "1", kKeypad1, 0x4F, 0x4F, '1', "1"},
        {"no native scan code: US layout", "q", 'Q', 0, 0x10, 'q', "q"},
        {"arrow key", "", kVK_LEFT, 0x4B, 0x4B, 0, ""},
        // X11 codes of extended keys are no set-1 codes: the US layout gives it.
        {"extended key, X11 code 103", "", kVK_UP, 103, 0x48, 0, ""},
        {"space bar", " ", kVK_SPACE, 0x39, 0x39, ' ', " "},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for every case, so no text is left in the field from an earlier key.
        Dialog dialog(150);
        ASSERT_TRUE(dialog.create());
        dialog.showWindow(kSW_SHOW);
        Edit* field = dialog.edit(1009);
        ASSERT_NE(field, nullptr);
        KeyRecorder recorder;
        field->setSubclass(&recorder);
        Deliver();
        ASSERT_TRUE(probe().key(*field, c.text, c.virtualKey, c.scanCode));
        EXPECT_TRUE(recorder.received.empty()) << "keys arrive as posted messages";
        Deliver();
        // Keys that type a character produce key-down, char and key-up; the others, such as the
        // arrows, produce only key-down and key-up.
        size_t expected = c.expectedCharacter ? 3 : 2;
        ASSERT_EQ(recorder.received.size(), expected);
        const Received& down = recorder.received.front();
        EXPECT_EQ(down.message, kWM_KEYDOWN);
        EXPECT_EQ(down.wParam, c.virtualKey);
        EXPECT_EQ(ScanCodeOf(down.lParam), c.expectedScan);
        // The whole lParam is compared with KeyData in its key-down form; the key-up check below
        // uses the released form.
        EXPECT_EQ(down.lParam, KeyData(c.expectedScan, false));
        if (c.expectedCharacter) {
            EXPECT_EQ(recorder.received[1].message, kWM_CHAR);
            EXPECT_EQ(recorder.received[1].wParam, static_cast<unsigned char>(c.expectedCharacter));
            EXPECT_EQ(ScanCodeOf(recorder.received[1].lParam), c.expectedScan);
        }
        const Received& up = recorder.received.back();
        EXPECT_EQ(up.message, kWM_KEYUP);
        EXPECT_EQ(up.lParam, KeyData(c.expectedScan, true));
        EXPECT_EQ(field->text(), c.fieldText);
        // The widget shows the mask only; the typed text never reaches Qt.
        EXPECT_EQ(probe().view(*field)->text, std::string(field->text().size(), '*'));
        // The recorder dies before the dialog at the end of the iteration, so it is detached first
        // and the field never calls a destroyed subclass.
        field->setSubclass(nullptr);
    }
}

TEST_F(QtInput, BackspaceAndEditingFollowTheModel) {
    Dialog dialog(129);
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    Edit* field = dialog.edit(1005);
    ASSERT_NE(field, nullptr);
    for (char c : std::string("abc")) {
        KeyOfCharacter key;
        ASSERT_TRUE(KeyForCharacter(c, key));
        // No delivery between keys: all of them are posted and then handled in order by the single
        // Deliver below.
        probe().key(*field, std::string(1, c), key.virtualKey, key.scanCode);
    }
    probe().key(*field, "\b", kVK_BACK, 0x0E);
    Deliver();
    EXPECT_EQ(field->text(), "ab");
    // This field is not masked, so the widget shows the model's text itself.
    EXPECT_EQ(probe().view(*field)->text, "ab");
    // A change made by the program shows at once.
    field->setText("bios.bin");
    // No Deliver is needed here, because a change made by the program reaches the widget at once.
    EXPECT_EQ(probe().view(*field)->text, "bios.bin");
}

TEST_F(QtInput, EnterAndEscapeGiveTheDialogItsDefaultCommandAndCancel) {
    struct Case {
        int templateId;
        int fieldId;
        uint32_t virtualKey;
        uint32_t scanCode;
        int command;
    };
    // Template 150 defaults to kIDOK; the template 129 cases show Enter giving 1006 instead.
    const Case cases[] = {
        {150, 1009, kVK_RETURN, 0x1C, kIDOK},
        {150, 1009, kVK_ESCAPE, 0x01, kIDCANCEL},
        {129, 1005, kVK_RETURN, 0x1C, 1006},  // the template's default button
        {129, 1005, kVK_ESCAPE, 0x01, kIDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.templateId) + " key " + std::to_string(c.virtualKey));
        RecordingDialog dialog(c.templateId);
        ASSERT_TRUE(dialog.create());
        dialog.showWindow(kSW_SHOW);
        Edit* field = dialog.edit(c.fieldId);
        KeyRecorder recorder;
        field->setSubclass(&recorder);
        // The key is sent to the field, yet the recorder must see nothing and the dialog must get
        // exactly one command.
        probe().key(*field, "", c.virtualKey, c.scanCode);
        Deliver();
        EXPECT_TRUE(recorder.received.empty()) << "the dialog takes Enter and Escape";
        EXPECT_EQ(dialog.commands, std::vector<int>{c.command});
        field->setSubclass(nullptr);
    }
}

TEST_F(QtInput, ModalDialogsAreAnsweredByClicksAndTheCloseBox) {
    enum class Action { ClickOk, ClickCancel, CloseBox };
    struct Case {
        Action action;
        int result;
    };
    const Case cases[] = {
        {Action::ClickOk, kIDOK}, {Action::ClickCancel, kIDCANCEL}, {Action::CloseBox, kIDCANCEL}};
    for (const Case& c : cases) {
        Dialog dialog(150);
        bool acted = false;
        // Queued before doModal, so the click runs inside its loop once the dialog is shown.
        probe().runLater([&] {
            ASSERT_TRUE(probe().view(dialog).has_value());
            EXPECT_TRUE(probe().view(dialog)->visible);
            switch (c.action) {
                case Action::ClickOk:
                    acted = probe().click(*dialog.control(kIDOK));
                    break;
                case Action::ClickCancel:
                    acted = probe().click(*dialog.control(kIDCANCEL));
                    break;
                case Action::CloseBox:
                    acted = probe().closeBox(dialog);
                    break;
            }
        });
        // The close box ends the dialog with kIDCANCEL, the same result as the Cancel button.
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_TRUE(acted);
    }
}

TEST_F(QtInput, ADialogWithoutSystemMenuOffersNoCloseBox) {
    RecordingDialog dialog(140);
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    // Template 140 has no system menu, so its window shows no close box.
    EXPECT_FALSE(probe().view(dialog)->closeBox);
    // With no close box to press, closeBox returns false.
    EXPECT_FALSE(probe().closeBox(dialog));
    Deliver();
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(QtInput, CheckBoxTogglesOnlyThroughTheModel) {
    Dialog dialog(102);
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    CheckBox* box = dialog.checkBox(1004);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(probe().click(*box));
    EXPECT_EQ(probe().view(*box)->checkState, 0) << "Qt must not toggle the box itself";
    // The click reaches the model only as a posted message; once delivered, the model checks the
    // box and pushes state 1 to the widget.
    Deliver();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(probe().view(*box)->checkState, 1);
    // A change made by the model shows at once, without delivery.
    box->setCheck(kBST_UNCHECKED);
    EXPECT_EQ(probe().view(*box)->checkState, 0);
    box->enableWindow(false);
    EXPECT_FALSE(probe().view(*box)->enabled);
    // The widget is disabled here, so this click must not reach the model.
    probe().click(*box);
    Deliver();
    EXPECT_FALSE(box->isChecked()) << "a disabled box takes no click";
}

TEST_F(QtInput, ListsAndProgressBarShowTheModel) {
    Dialog dialog(138);
    ASSERT_TRUE(dialog.create());
    ProgressBar* bar = dialog.progressBar(1015);
    ASSERT_NE(bar, nullptr);
    bar->setRange32(0, 100);
    bar->setStep(30);
    bar->setPos(60);
    std::optional<RenderedView> view = probe().view(*bar);
    EXPECT_EQ(view->minimum, 0);
    EXPECT_EQ(view->maximum, 100);
    EXPECT_EQ(view->value, 60);
    // 60 + 30 gives 90.
    bar->stepIt();
    EXPECT_EQ(probe().view(*bar)->value, 90);
    // 90 + 30 would be 120, above the maximum of 100.
    bar->stepIt();  // past the top: starts again at the bottom
    EXPECT_EQ(probe().view(*bar)->value, 0);

    Dialog page(107);
    Dialog host(102);
    ASSERT_TRUE(host.create());
    // The page gets its owner before create, and its lists are filled without being shown.
    page.setOwner(&host);
    ASSERT_TRUE(page.create());
    ListBox* rom = page.listBox(1002);
    ListBox* status = page.listBox(1003);
    ASSERT_TRUE(rom && status);
    rom->addString("b line");
    rom->addString("A line");
    rom->addString("c line");
    // Added as b, A, c but shown sorted without regard to case.
    EXPECT_EQ(probe().view(*page.control(1002))->lines,
              (std::vector<std::string>{"A line", "b line", "c line"}));
    // -1 appends "second", then 0 puts "first" in front of it, so row 1 is "second".
    status->insertString(-1, "second");
    status->insertString(0, "first");
    status->setCurSel(1);
    std::optional<RenderedView> list = probe().view(*page.control(1003));
    EXPECT_EQ(list->lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(list->currentRow, 1);
    // Removing row 0 leaves only "second".
    status->deleteString(0);
    EXPECT_EQ(probe().view(*page.control(1003))->lines, std::vector<std::string>{"second"});
    status->resetContent();
    EXPECT_TRUE(probe().view(*page.control(1003))->lines.empty());
    // A click on a line changes nothing: the lines are the program's.
    rom->setCurSel(0);
    probe().click(*page.control(1002));
    Deliver();
    EXPECT_EQ(rom->getCurSel(), 0);
    EXPECT_EQ(probe().view(*page.control(1002))->currentRow, 0);
}

TEST_F(QtInput, TheContextMenuOffersTheSystemMenuItems) {
    RecordingDialog dialog(102);
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    // No menu entry exists until items are appended to the system menu.
    EXPECT_TRUE(probe().contextMenu(dialog).empty());
    dialog.appendSystemMenuSeparator();
    dialog.appendSystemMenuItem("&About Tarvik...", 16);
    // The separator is not listed; only the named item is.
    EXPECT_EQ(probe().contextMenu(dialog), std::vector<std::string>{"&About Tarvik..."});
    // Choosing the item posts system command 16, which the dialog records once delivered.
    ASSERT_TRUE(probe().chooseContextMenuItem(dialog, "&About Tarvik..."));
    Deliver();
    EXPECT_EQ(dialog.systemCommands, std::vector<uint32_t>{16});
}

TEST_F(QtInput, ModelVisibilityTextAndTopmostReachTheWidgets) {
    Dialog dialog(152);
    ASSERT_TRUE(dialog.create());
    // create alone leaves the dialog hidden.
    EXPECT_FALSE(probe().view(dialog)->visible);
    dialog.showWindow(kSW_SHOW);
    EXPECT_TRUE(probe().view(dialog)->visible);
    EXPECT_FALSE(probe().view(dialog)->topmost);
    dialog.setTopmost(true);
    EXPECT_TRUE(probe().view(dialog)->topmost);
    // Making the dialog topmost must not hide it.
    EXPECT_TRUE(probe().view(dialog)->visible);
    dialog.setText(" Tarvik V1.01.06 04/26/2001");
    EXPECT_EQ(probe().view(dialog)->text, " Tarvik V1.01.06 04/26/2001");
    Control* yes = dialog.control(kIDOK);
    // Hiding one control hides only its widget, while the dialog stays shown until it is hidden
    // itself.
    yes->showWindow(kSW_HIDE);
    EXPECT_FALSE(probe().view(*yes)->visible);
    dialog.showWindow(kSW_HIDE);
    EXPECT_FALSE(probe().view(dialog)->visible);
}

TEST_F(QtInput, AThreadsPostEndsTheWaitAndTimersRunInIt) {
    Dialog dialog(153);
    std::atomic<bool> waiting{false};
    // This runs only once doModal's loop is pumping, so the flag tells the thread when to start
    // posting.
    probe().runLater([&waiting] { waiting = true; });
    std::thread poster([&dialog, &waiting] {
        // Posts as a worker thread does, once the pump waits in Qt's loop.
        tarvik::testing::WaitUntil([&waiting] { return waiting.load(); }, std::chrono::seconds(30),
                                   std::chrono::milliseconds(5));
        // A thousand kWM_NULL posts go first, so the wait must handle all of them and still end on
        // the command that follows.
        for (int i = 0; i < 1000; ++i) PostWindowMessage(&dialog, kWM_NULL);
        PostWindowMessage(&dialog, kWM_COMMAND, MakeWParam(kIDOK, kBN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.doModal(), kIDOK);
    poster.join();

    class TimedDialog : public Dialog {
      public:
        TimedDialog() : Dialog(153) {}
        int ticks = 0;

      protected:
        bool onInitDialog() override {
            // Timer id 1, every 20 ms, set before Dialog's own initialization.
            SetTimer(this, 1, 20);
            return Dialog::onInitDialog();
        }
        void onTimer(unsigned) override {
            // The third tick ends the dialog; ticks must stay at 3, so no tick may count after
            // endDialog.
            if (++ticks == 3) endDialog(kIDOK);
        }
    } timed;
    EXPECT_EQ(timed.doModal(), kIDOK);
    EXPECT_EQ(timed.ticks, 3);
}

}  // namespace
}  // namespace platform
