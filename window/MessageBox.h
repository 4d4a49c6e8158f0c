#pragma once
// Message boxes: owner, caption, text, buttons and icon, answered by the desktop.

#include <string_view>
#include <vector>

namespace platform {

class Window;

enum MessageBoxType : unsigned {
    kMB_OK = 0x0,
    kMB_OKCANCEL = 0x1,
    kMB_ABORTRETRYIGNORE = 0x2,
    kMB_YESNOCANCEL = 0x3,
    kMB_YESNO = 0x4,
    kMB_RETRYCANCEL = 0x5,
    kMB_ICONHAND = 0x10,
    kMB_ICONQUESTION = 0x20,
    kMB_ICONEXCLAMATION = 0x30,
    kMB_ICONINFORMATION = 0x40,
    kMB_DEFBUTTON2 = 0x100,
    kMB_DEFBUTTON3 = 0x200,
    MB_BUTTONMASK = 0xF,
    kMB_ICONMASK = 0xF0,
    kMB_DEFMASK = 0xF00,
};

enum DialogResult : int {
    kIDOK = 1,
    kIDCANCEL = 2,
    kIDABORT = 3,
    kIDRETRY = 4,
    kIDIGNORE = 5,
    kIDYES = 6,
    kIDNO = 7,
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
// shows the program's base file name, as a box given no caption does. A note
// is shown beside the text (the desktop decides where), never in its place.
int ShowMessageBox(Window* owner, std::string_view text, const char* caption, unsigned type,
                   std::string_view note = {});

}  // namespace platform
