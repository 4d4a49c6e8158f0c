#pragma once
// Message boxes: owner, caption, text, buttons and icon, answered by the desktop.

#include <string_view>
#include <vector>

namespace platform {

class Window;

enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_BUTTONMASK = 0xF,
    MB_ICONMASK = 0xF0,
    MB_DEFMASK = 0xF00,
};

enum DialogResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxButton {
    const char* label;
    int result;
};

// The buttons of a box type, in the order they are shown.
std::vector<MessageBoxButton> MessageBoxButtons(unsigned type);
// Index (into MessageBoxButtons) of the button that Enter chooses.
int MessageBoxDefaultIndex(unsigned type);
// What closing the box without a choice gives: Cancel or No where the box has
// one, else the only other way out (OK, or Abort for abort/retry/ignore).
int MessageBoxEscapeResult(unsigned type);

// Shows a modal message box and returns the button chosen. A null caption
// shows the program's base file name, as a box given no caption does.
int MessageBox(Window* owner, std::string_view text, const char* caption, unsigned type);

}  // namespace platform
