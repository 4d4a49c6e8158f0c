#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/window/WindowFixture.h"
#include "window/AccessKeys.h"
#include "window/Dialog.h"
#include "window/Resources.h"

namespace platform {
namespace {

class AccessKeys : public tarvik::testing::WindowTest {};

// The letter after the single '&' of a label, or 0.
char AccessLetter(const std::string& label) {
    const size_t at = label.find('&');
    return at == std::string::npos || at + 1 >= label.size() ? 0 : label[at + 1];
}

// In every dialog of the program each button and check box gets a letter of
// its own, the label otherwise unchanged, and Alt and that letter find it.
TEST_F(AccessKeys, EveryButtonOfADialogHasALetterOfItsOwn) {
    for (const auto& [id, dialogTemplate] : Resources().dialogs) {
        SCOPED_TRACE(id);
        Dialog dialog(id);
        ASSERT_TRUE(dialog.create());
        dialog.showWindow(kSW_SHOW);
        std::map<char, std::string> letters;
        for (const auto& control : dialog.controls()) {
            const ControlKind kind = control->kind();
            if (kind != ControlKind::PushButton && kind != ControlKind::DefPushButton &&
                kind != ControlKind::CheckBox) {
                EXPECT_EQ(LabelWithAccessKey(*control), control->text());
                continue;
            }
            const std::string label = LabelWithAccessKey(*control);
            const char letter = AccessLetter(label);
            ASSERT_NE(letter, 0) << "no letter for \"" << control->text() << "\"";
            std::string unmarked = label;
            unmarked.erase(label.find('&'), 1);
            EXPECT_EQ(unmarked, control->text());
            const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            EXPECT_EQ(letters.count(key), 0u)
                << "\"" << control->text() << "\" and \"" << letters[key] << "\" share " << key;
            letters[key] = control->text();
            if (control->isWindowEnabled()) {
                EXPECT_EQ(ControlWithAccessKey(dialog, static_cast<char>(std::toupper(key))),
                          control.get());
            }
        }
        dialog.destroy();
    }
}

// A word's first letter is taken where it is free; a disabled control takes
// no key press.
TEST_F(AccessKeys, FirstLettersOfWordsFirstAndOnlyEnabledControlsAnswer) {
    Dialog dialog(129);  // OK, CANCEL, Browse.....
    ASSERT_TRUE(dialog.create());
    dialog.showWindow(kSW_SHOW);
    EXPECT_EQ(LabelWithAccessKey(*dialog.control(1006)), "&OK");
    EXPECT_EQ(LabelWithAccessKey(*dialog.control(1007)), "&CANCEL");
    EXPECT_EQ(LabelWithAccessKey(*dialog.control(1008)), "&Browse.....");
    dialog.enableControl(1008, false);
    EXPECT_EQ(ControlWithAccessKey(dialog, 'b'), nullptr);
    EXPECT_EQ(ControlWithAccessKey(dialog, 'x'), nullptr);
}

}  // namespace
}  // namespace platform
