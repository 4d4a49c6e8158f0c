#pragma once
// Message boxes: owner, caption, text, buttons and icon, answered by the desktop.

#include <string_view>

namespace platform {

class Window;

enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_BUTTONMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal message box and returns the button chosen. A null caption
// shows the program's base file name, as a box given no caption does.
int MessageBox(Window* owner, std::string_view text, const char* caption, unsigned type);

}  // namespace platform
