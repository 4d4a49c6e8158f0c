/*
 * Tests the built-in behaviour of dialog controls by driving them with window messages: progress
 * bar stepping and clamping, button clicks turned into commands, edit-field keys, password
 * masking, a subclass that sees key data, and list box notifications to the desktop. Each test
 * creates a dialog from a template id and fetches a control by id. It then either sends messages
 * straight to the control or posts them and dispatches them. Posted input has no effect until it
 * is dispatched, so tests that post, through PostClick or PostTypedText, must peek and dispatch
 * step by step or call DrainQueue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "os/System.h"
#include "tests/window/WindowFixture.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/Input.h"
#include "window/Keyboard.h"
#include "window/MessageQueue.h"

namespace platform {
namespace {

using tarvik::testing::WindowTest;

// Delivers everything posted so far.
void DrainQueue() {
    // True removes each message as it is peeked, which the click test relies on when it reads
    // three messages in turn. Messages posted while a message is being dispatched are delivered by
    // the same loop, which stops only when the queue is empty.
    Message m;
    while (PeekWindowMessage(m, nullptr, true)) DispatchWindowMessage(m);
}

class Controls : public WindowTest {};

// One range, step and start position, plus the position expected after each successive stepIt.
struct StepCase {
    int32_t low, high, step, start;
    std::vector<int32_t> positions;  // after each stepIt
};

TEST_F(Controls, ProgressBarStepsAndWrapsPastTheTop) {
    // Reaching the top exactly does not wrap; only passing it does, and the position then restarts
    // at low. In the first case: 79990, 80000, then 80010 is past the top and gives 0, then 10. In
    // the second, 90+30=120 gives 0, not 20. A negative step that passes below low wraps to high:
    // 20-30 gives 100, then 70.
    const StepCase cases[] = {
        {0, 80000, 10, 79980, {79990, 80000, 0, 10}},
        {0, 100, 30, 60, {90, 0, 30}},
        {-50, 50, 40, 0, {40, -50, -10}},
        {0, 100, -30, 20, {100, 70}},
    };
    Dialog dialog(138);
    ASSERT_TRUE(dialog.create());
    ProgressBar* bar = dialog.progressBar(1015);
    ASSERT_NE(bar, nullptr);
    // The step and position before any setter runs come from the control's own defaults.
    EXPECT_EQ(bar->step(), 10);
    EXPECT_EQ(bar->pos(), 0);
    for (const StepCase& c : cases) {
        bar->setRange32(c.low, c.high);
        bar->setStep(c.step);
        bar->setPos(c.start);
        for (int32_t expected : c.positions) {
            int32_t before = bar->pos();
            // stepIt returns the position from before the step.
            EXPECT_EQ(bar->stepIt(), before);
            EXPECT_EQ(bar->pos(), expected) << c.low << ".." << c.high << " step " << c.step;
        }
    }
    bar->setRange32(0, 80000);
    bar->setPos(10);
    // Unlike stepIt, setPos clamps instead of wrapping: 90000 becomes the top, 80000, and -5
    // becomes the bottom, 0. setPos returns the previous position.
    EXPECT_EQ(bar->setPos(90000), 10);
    EXPECT_EQ(bar->pos(), 80000);
    bar->setPos(-5);
    EXPECT_EQ(bar->pos(), 0);
}

TEST_F(Controls, ButtonClickPostsCommandAndCheckBoxToggles) {
    Dialog dialog(102);
    ASSERT_TRUE(dialog.create());
    CheckBox* box = dialog.checkBox(1004);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());

    // The queue then holds the press, the release and the command, in that order, and they are
    // dispatched one at a time so the state can be checked between them.
    PostClick(*box);
    Message m;
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.message, kWM_LBUTTONDOWN);
    DispatchWindowMessage(m);
    EXPECT_FALSE(box->isChecked()) << "a press alone is no click";
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    DispatchWindowMessage(m);
    EXPECT_TRUE(box->isChecked());
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.window, dialog.handle());
    EXPECT_EQ(m.message, kWM_COMMAND);
    // The command's wParam carries the control id in the low word and the notification code in the
    // high word.
    EXPECT_EQ(LowWord(m.wParam), 1004u);
    EXPECT_EQ(HighWord(m.wParam), kBN_CLICKED);

    // A release without a press, and a click on a disabled button, do nothing.
    Button* exit = dialog.button(1008);
    // sendMessage delivers the message at once without queueing, so PendingMessageCount sees only
    // what the button posted in response, and a lone release posts nothing.
    exit->sendMessage(kWM_LBUTTONUP);
    EXPECT_EQ(PendingMessageCount(), 0u);
    // Once disabled, the button ignores even a full press and release.
    exit->enableWindow(false);
    exit->sendMessage(kWM_LBUTTONDOWN);
    exit->sendMessage(kWM_LBUTTONUP);
    EXPECT_EQ(PendingMessageCount(), 0u);
}

// A selection of -1,-1 puts the caret at the end of the text, and 0,-1 selects all of it. The
// messages are sent in order, and text and caret are the expected results.
struct EditCase {
    const char* name;
    const char* initial;
    int selStart, selEnd;
    std::vector<std::pair<uint32_t, WPARAM>> messages;
    const char* text;
    int caret;
};

TEST_F(Controls, EditDefaultHandling) {
    // Trace of the arrows case: the caret starts at 4 in "abcd". Two lefts bring it to 2, and 'x'
    // gives "abxcd" with the caret at 3. Home moves it to 0, and 'y' gives "yabxcd" with the caret
    // at 1. When a selection is replaced, 1..4 removes "bcd" and the caret lands after the X at 2.
    const EditCase cases[] = {
        {"typing appends",
         "",
         -1,
         -1,
         {{kWM_CHAR, 'a'}, {kWM_CHAR, 'B'}, {kWM_CHAR, '7'}},
         "aB7",
         3},
        {"backspace deletes before the caret", "abc", -1, -1, {{kWM_CHAR, kVK_BACK}}, "ab", 2},
        {"backspace at the start does nothing", "abc", 0, 0, {{kWM_CHAR, kVK_BACK}}, "abc", 0},
        {"typing replaces the selection", "abcdef", 1, 4, {{kWM_CHAR, 'X'}}, "aXef", 2},
        {"backspace deletes the selection", "abcdef", 0, -1, {{kWM_CHAR, kVK_BACK}}, "", 0},
        {"control characters are ignored", "ab", -1, -1, {{kWM_CHAR, 13}, {kWM_CHAR, 27}}, "ab", 2},
        {"arrows and home move the caret",
         "abcd",
         -1,
         -1,
         {{kWM_KEYDOWN, kVK_LEFT},
          {kWM_KEYDOWN, kVK_LEFT},
          {kWM_CHAR, 'x'},
          {kWM_KEYDOWN, kVK_HOME},
          {kWM_CHAR, 'y'}},
         "yabxcd",
         1},
        {"delete removes after the caret", "abcd", 1, 1, {{kWM_KEYDOWN, kVK_DELETE}}, "acd", 1},
    };
    Dialog dialog(129);
    ASSERT_TRUE(dialog.create());
    Edit* edit = dialog.edit(1005);
    ASSERT_NE(edit, nullptr);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One edit field serves every case, so text and selection are reset first to keep one case
        // from leaking into the next.
        edit->setText(c.initial);
        edit->setSel(c.selStart, c.selEnd);
        for (auto [message, wParam] : c.messages) edit->sendMessage(message, wParam, 0);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(edit->caret(), c.caret);
    }
}

TEST_F(Controls, PasswordEditMasksAndScrolls) {
    Dialog dialog(150);
    ASSERT_TRUE(dialog.create());
    Edit* edit = dialog.edit(1009);
    ASSERT_TRUE(edit->isPassword());
    std::string typed(60, 'q');
    // The cast through unsigned char stops a byte above 127 from turning into a negative WPARAM.
    for (char c : typed) edit->sendMessage(kWM_CHAR, static_cast<unsigned char>(c), 0);
    EXPECT_EQ(edit->text(), typed);
    EXPECT_EQ(edit->displayText(), std::string(60, Edit::kPasswordMask));
    EXPECT_LT(edit->visibleChars(), 60);
    // Sixty characters do not fit, so the view scrolls until the caret at the end is the last
    // visible position.
    EXPECT_EQ(edit->firstVisible(), 60 - edit->visibleChars()) << "the caret stays in view";
    edit->sendMessage(kEM_SETSEL, 0, -1);
    // EM_GETSEL packs the start and end of the selection into one result, here 0 and 60 after
    // selecting all.
    EXPECT_EQ(edit->sendMessage(kEM_GETSEL), static_cast<LRESULT>(MakeWParam(0, 60)));
}

// A subclass as the program's password field would install it: it sees key
// data of each message and passes on what it accepts.
class RecordingSubclass : public WindowSubclass {
  public:
    // Every message is logged with the scan code taken from its lParam. A WM_CHAR for '1' returns
    // 0 without reaching the window's own handler, so the edit never sees it; all other messages
    // are passed on.
    LRESULT windowProc(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, ScanCodeOf(lParam)});
        if (message == kWM_CHAR && wParam == '1') return 0;  // swallowed
        return window.windowProc(message, wParam, lParam);
    }
    struct Seen {
        uint32_t message;
        WPARAM wParam;
        uint32_t scanCode;
    };
    std::vector<Seen> seen;
};

TEST_F(Controls, SubclassReceivesKeyMessagesWithScanCodes) {
    // The edit holds only a pointer to this hook, so the hook is declared first and is destroyed
    // after the dialog.
    RecordingSubclass hook;  // outlives the dialog's window
    Dialog dialog(150);
    ASSERT_TRUE(dialog.create());
    Edit* edit = dialog.edit(1009);
    edit->setSubclass(&hook);

    // Each of the two characters yields a key-down, a char and a key-up, which makes six messages.
    // Entry 4 is the char for '1', which the subclass swallows.
    EXPECT_EQ(PostTypedText(*edit, "a1"), 2);
    DrainQueue();
    ASSERT_EQ(hook.seen.size(), 6u);
    uint32_t scanA = MapVirtualKeyA('A', kMAPVK_VK_TO_VSC);
    EXPECT_EQ(scanA, 0x1Eu);
    EXPECT_EQ(hook.seen[0].message, kWM_KEYDOWN);
    EXPECT_EQ(hook.seen[0].wParam, 'A');
    EXPECT_EQ(hook.seen[1].message, kWM_CHAR);
    EXPECT_EQ(hook.seen[1].wParam, 'a');
    // The char message carries the same scan code as the key that produced it.
    EXPECT_EQ(hook.seen[1].scanCode, scanA);
    EXPECT_EQ(hook.seen[2].message, kWM_KEYUP);
    EXPECT_EQ(hook.seen[4].scanCode, 0x02u) << "the 1 key";
    EXPECT_EQ(edit->text(), "a") << "the subclass swallowed the 1";

    // The focus is cleared first so that the click itself must give the focus. The click's own
    // handling sends WM_SETFOCUS, and that message also passes through the subclass, after the
    // button-down.
    SetFocus(nullptr);
    hook.seen.clear();
    edit->sendMessage(kWM_LBUTTONDOWN, 0, MakeLParam(3, 4));
    ASSERT_EQ(hook.seen.size(), 2u);
    EXPECT_EQ(hook.seen[0].message, kWM_LBUTTONDOWN);
    EXPECT_EQ(hook.seen[1].message, kWM_SETFOCUS) << "the click gives the focus";
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(Controls, ListBoxControlReportsLinesAndSortsByStyle) {
    struct Recorder : ScriptedDesktop {
        // Only additions and insertions are recorded, as "control id:line text". getText(i) reads
        // the line at the index where it landed, so the text matches even after sorting.
        void listChanged(Window& c, const ListBox& l, ListBox::Change change, int i) override {
            if (change == ListBox::Change::Added || change == ListBox::Change::Inserted)
                lines.push_back(std::to_string(c.controlId()) + ":" + l.getText(i));
        }
        std::vector<std::string> lines;
    } recorder;
    SetDesktop(&recorder);
    Dialog dialog(107);
    ASSERT_TRUE(dialog.create());
    ListBox* rom = dialog.listBox(1002);
    ListBox* status = dialog.listBox(1003);
    ASSERT_NE(rom, nullptr);
    ASSERT_NE(status, nullptr);
    // The lines are added out of order. lines() returns them sorted, while the recorder keeps them
    // in call order.
    rom->addString("b line");
    rom->addString("A line");
    status->insertString(-1, "first");
    EXPECT_EQ(rom->lines(), (std::vector<std::string>{"A line", "b line"}));
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"1002:b line", "1002:A line", "1003:first"}));
    EXPECT_GE(rom->visibleLines(), 1);
    dialog.destroy();
    // The fixture's desktop is restored before the local recorder goes out of scope.
    SetDesktop(&desktop());
}

}  // namespace
}  // namespace platform
