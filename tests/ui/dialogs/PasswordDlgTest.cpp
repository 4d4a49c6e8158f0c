/*
 * Exercises CPasswordDlg and its CPasswordEdit field (control 1009 in template 150), which records
 * each accepted key as its scan code rather than its character, masks it with '*' and keeps at
 * most eight. Keys are typed through the scripted desktop, takeState copies the field from inside
 * the running dialog, and OK or Cancel is queued last so the run ends. The tests cover which keys
 * are stored, dropped without a sound or refused with a beep, how Backspace, a click or regained
 * focus change the stored codes, that only OK copies the codes into a PasswordEntry, and how the
 * codes are wiped afterwards, also when GeneralPageWindows runs the dialog.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "os/System.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/GeneralPageWindows.h"
#include "ui/PasswordDlg.h"
#include "window/Controls.h"
#include "window/Keyboard.h"
#include "window/MessageBox.h"
#include "window/Messages.h"

namespace tarvik {
namespace {

using testing::DialogTest;

// Scan codes of a US keyboard.
constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;
constexpr uint32_t kScanC = 0x2E;
constexpr uint32_t kScanD = 0x20;
constexpr uint32_t kScanE = 0x12;
constexpr uint32_t kScan1 = 0x02;
constexpr uint32_t kScanLeftShift = 0x2A;
constexpr uint32_t kScanBackspace = 0x0E;

// What the field held while the dialog was still open.
struct FieldState {
    // Every field starts at -1 so a snapshot that the dialog never took shows up as a failed
    // expectation rather than as plausible zeros.
    int32_t keyCount = -1;
    std::vector<uint8_t> codes;
    std::string shown;
    int selectionStart = -1;
    int selectionEnd = -1;
    int caret = -1;
};

class PasswordDialog : public DialogTest {
  protected:
    void typeKey(uint32_t virtualKey, uint32_t scanCode, char character) {
        desktop().typeKey(150, 1009, virtualKey, scanCode, character);
    }
    void type(const std::string& text) { desktop().typeText(150, 1009, text); }
    // Queues a run step, so the copy is taken at this point of the script while the dialog is
    // open; std::max keeps a negative count from forming a backwards range over scanCodes.
    void takeState(FieldState& state) {
        desktop().run([this, &state] {
            const CPasswordEdit& field = dialog.passwordEdit();
            state.keyCount = field.keyCount;
            state.codes.assign(field.scanCodes, field.scanCodes + std::max(0, field.keyCount));
            platform::Edit* edit = dialog.edit(1009);
            state.shown = edit->displayText();
            state.selectionStart = edit->selectionStart();
            state.selectionEnd = edit->selectionEnd();
            state.caret = edit->caret();
        });
    }
    // Runs the dialog with what was scripted and leaves it with OK.
    int runAndOk() {
        desktop().click(150, platform::IDC_OK);
        return dialog.runModal(entry);
    }

    CPasswordDlg dialog;
    PasswordEntry entry;  // what the dialog hands back
};

// The General page runs its password dialog for the check and wipes it after.
TEST_F(PasswordDialog, ServesThePasswordCheckThroughThePage) {
    GeneralPageWindows page;
    page.askPassword(entry);  // no dialog: nothing runs
    EXPECT_EQ(entry.keyCount, 0);
    // Once the page holds the dialog, askPassword runs it with the queued keys and OK and copies
    // the two codes into entry; wipePasswordKeys then clears the dialog's own copy.
    page.passwordDialog = &dialog;
    type("ab");
    desktop().click(150, platform::IDC_OK);
    page.askPassword(entry);
    EXPECT_EQ(entry.keyCount, 2);
    EXPECT_EQ(entry.scanCodes[0], kScanA);
    page.wipePasswordKeys();
    EXPECT_EQ(dialog.passwordEdit().keyCount, 0);
}

TEST_F(PasswordDialog, LettersAndDigitsAreStoredAsScanCodesAndShownMasked) {
    FieldState state;
    // Each character maps to its key's scan code, a to 0x1E, b to 0x30 and 1 to 0x02, while the
    // edit control shows three stars.
    type("ab1");
    takeState(state);
    EXPECT_EQ(runAndOk(), platform::kIDOK);
    EXPECT_EQ(state.keyCount, 3);
    EXPECT_EQ(state.codes, (std::vector<uint8_t>{kScanA, kScanB, kScan1}));
    EXPECT_EQ(state.shown, "***");
    EXPECT_EQ(entry.keyCount, 3);
    EXPECT_EQ(entry.scanCodes[0], kScanA);
    EXPECT_EQ(entry.scanCodes[1], kScanB);
    EXPECT_EQ(entry.scanCodes[2], kScan1);
}

TEST_F(PasswordDialog, ShiftedLetterGivesTheSameCodeAndShiftBeeps) {
    FieldState state;
    const uint64_t beepsBefore = platform::BeepCount();
    // The same physical key typed with and without Shift yields one code twice; Shift itself is
    // refused, giving the single beep counted.
    typeKey('A', kScanA, 'a');
    typeKey(platform::kVK_SHIFT, kScanLeftShift, 0);
    typeKey('A', kScanA, 'A');
    takeState(state);
    runAndOk();
    EXPECT_EQ(state.codes, (std::vector<uint8_t>{kScanA, kScanA}));
    EXPECT_EQ(platform::BeepCount() - beepsBefore, 1u);
}

TEST_F(PasswordDialog, NinthKeyIsNeitherStoredNorShown) {
    FieldState state;
    // Nine letters against an eight-key limit: the ninth is ignored both in the codes and in the
    // mask, and entry's byte at index 8 stays zero.
    type("abcdefghi");
    takeState(state);
    runAndOk();
    EXPECT_EQ(state.keyCount, 8);
    EXPECT_EQ(state.shown, "********");
    EXPECT_EQ(entry.keyCount, 8);
    EXPECT_EQ(entry.scanCodes[8], 0) << "the ninth byte stays empty";
}

TEST_F(PasswordDialog, KeysWithoutLetterOrDigitAreDroppedSilently) {
    struct Key {
        const char* name;
        uint32_t virtualKey;
        uint32_t scanCode;
        char character;
    };
    const Key keys[] = {
        {"keypad 1", 0x61, 0x4F, '1'},
        {"keypad 5", 0x65, 0x4C, '5'},
        {"space", 0x20, 0x39, ' '},
        {"comma", 0xBC, 0x33, ','},
        {"minus", 0xBD, 0x0C, '-'},
        {"slash", 0xBF, 0x35, '/'},
        {"Backspace at empty", 0x08, kScanBackspace, '\b'},
    };
    // Each key runs in a fresh dialog closed with Cancel so no earlier keys count; keypad digits
    // are dropped although their character is a digit, and Backspace on an empty field neither
    // removes anything nor beeps.
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        CPasswordDlg fresh;
        FieldState state;
        const uint64_t beepsBefore = platform::BeepCount();
        desktop().typeKey(150, 1009, key.virtualKey, key.scanCode, key.character);
        desktop().run([&] {
            state.keyCount = fresh.passwordEdit().keyCount;
            state.shown = fresh.edit(1009)->displayText();
        });
        desktop().click(150, platform::IDC_CANCEL);
        fresh.doModal();
        EXPECT_EQ(state.keyCount, 0);
        EXPECT_EQ(state.shown, "");
        EXPECT_EQ(platform::BeepCount(), beepsBefore);
    }
    EXPECT_TRUE(desktop().unmetActions().empty());
}

TEST_F(PasswordDialog, WithheldKeysBeepAndLeaveTheCaretAtTheEnd) {
    // Sixteen navigation, lock and modifier keys, each typed with the scan code MapVirtualKeyA
    // gives it; every one must beep once and none may move the caret, so the d typed after abc
    // lands at position 4.
    const uint32_t keys[] = {
        platform::kVK_SHIFT,    platform::kVK_CONTROL, platform::kVK_PAUSE,   platform::kVK_CAPITAL,
        platform::kVK_PRIOR,    platform::kVK_NEXT,    platform::kVK_END,     platform::kVK_HOME,
        platform::kVK_LEFT,     platform::kVK_UP,      platform::kVK_RIGHT,   platform::kVK_DOWN,
        platform::kVK_SNAPSHOT, platform::kVK_INSERT,  platform::kVK_NUMLOCK, platform::kVK_SCROLL,
    };
    FieldState state;
    type("abc");
    const uint64_t beepsBefore = platform::BeepCount();
    for (uint32_t key : keys) {
        typeKey(key, platform::MapVirtualKeyA(key, platform::kMAPVK_VK_TO_VSC), 0);
    }
    type("d");
    takeState(state);
    runAndOk();
    EXPECT_EQ(platform::BeepCount() - beepsBefore, std::size(keys));
    EXPECT_EQ(state.caret, 4);
    EXPECT_EQ(state.codes, (std::vector<uint8_t>{kScanA, kScanB, kScanC, kScanD}));
}

// Delete is neither stored nor refused: it reaches the edit control, finds no text after the
// caret, and the mask stays three stars.
TEST_F(PasswordDialog, OtherKeysReachTheEditControlWithoutABeep) {
    FieldState state;
    type("abc");
    const uint64_t beepsBefore = platform::BeepCount();
    typeKey(platform::kVK_DELETE, 0x53, 0);  // at the end of the text it deletes nothing
    takeState(state);
    runAndOk();
    EXPECT_EQ(platform::BeepCount(), beepsBefore);
    EXPECT_EQ(state.shown, "***");
}

TEST_F(PasswordDialog, BackspaceRemovesOneCodeAndOneMask) {
    FieldState state;
    type("abc");
    // Backspace drops the last code and star, so after abc the snapshot holds two; the following e
    // takes index 2, ending with a, b, e.
    typeKey(platform::kVK_BACK, kScanBackspace, '\b');
    takeState(state);
    type("e");
    runAndOk();
    EXPECT_EQ(state.keyCount, 2);
    EXPECT_EQ(state.shown, "**");
    EXPECT_EQ(entry.keyCount, 3);
    EXPECT_EQ(entry.scanCodes[2], kScanE);
}

TEST_F(PasswordDialog, ClickIntoTheFieldStartsThePasswordAgain) {
    FieldState afterClick;
    FieldState afterTyping;
    type("abc");
    // Clicking the field selects all three stars and resets the count, so the typed d and e
    // replace the selection and become the only codes.
    desktop().click(150, 1009);
    takeState(afterClick);
    type("de");
    takeState(afterTyping);
    runAndOk();
    EXPECT_EQ(afterClick.keyCount, 0);
    EXPECT_EQ(afterClick.selectionStart, 0);
    EXPECT_EQ(afterClick.selectionEnd, 3) << "the whole text is selected";
    EXPECT_EQ(afterTyping.keyCount, 2);
    EXPECT_EQ(afterTyping.shown, "**");
    EXPECT_EQ(afterTyping.codes, (std::vector<uint8_t>{kScanD, kScanE}));
}

TEST_F(PasswordDialog, RegainingTheFocusStartsThePasswordAgain) {
    FieldState afterFocus;
    type("abc");
    // Focus moves to OK and back inside the running dialog; regaining it clears the count and
    // selects the three stars, so only the later d reaches entry.
    desktop().run([this] {
        platform::SetFocus(dialog.button(platform::IDC_OK));
        platform::SetFocus(dialog.edit(1009));
    });
    takeState(afterFocus);
    type("d");
    runAndOk();
    EXPECT_EQ(afterFocus.keyCount, 0);
    EXPECT_EQ(afterFocus.selectionEnd - afterFocus.selectionStart, 3);
    EXPECT_EQ(entry.keyCount, 1);
    EXPECT_EQ(entry.scanCodes[0], kScanD);
}

TEST_F(PasswordDialog, CancelLeavesThePasswordEntryAlone) {
    const char* ways[] = {"Cancel button", "close box"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        // entry is refilled with one marker code before each way out, so an unchanged entry shows
        // that Cancel and the close box copied nothing from the typed abc.
        entry = PasswordEntry{};
        entry.keyCount = 1;
        entry.scanCodes[0] = 0x42;
        CPasswordDlg fresh;
        desktop().typeText(150, 1009, "abc");
        if (std::string(way) == "close box") {
            desktop().systemCommand(150, platform::kSC_CLOSE);
        } else {
            desktop().click(150, platform::IDC_CANCEL);
        }
        EXPECT_EQ(fresh.runModal(entry), platform::kIDCANCEL);
        EXPECT_EQ(entry.keyCount, 1);
        EXPECT_EQ(entry.scanCodes[0], 0x42);
    }
    EXPECT_TRUE(desktop().dryCancels().empty());
}

TEST_F(PasswordDialog, TypedTextDoesNotOutliveTheWindowAndWipingClearsTheCodes) {
    type("abc");
    runAndOk();
    // After OK the edit control's text is empty while the dialog keeps the three codes until
    // wipeTypedKeys zeroes the count and every byte of scanCodes.
    platform::Edit* field = dialog.edit(1009);
    ASSERT_NE(field, nullptr) << "the control object outlives its window";
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(dialog.passwordEdit().keyCount, 3) << "the codes wait for the check";

    dialog.wipeTypedKeys();
    EXPECT_EQ(dialog.passwordEdit().keyCount, 0);
    for (uint8_t code : dialog.passwordEdit().scanCodes) EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace tarvik
