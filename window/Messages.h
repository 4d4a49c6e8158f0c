#pragma once
// Window messages, their parameters and the key codes the window system uses.

#include <cstdint>

namespace platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum WindowMessage : uint32_t {
    kWM_NULL = 0x0000,
    kWM_DESTROY = 0x0002,
    kWM_ACTIVATE = 0x0006,
    kWM_SETFOCUS = 0x0007,
    kWM_KILLFOCUS = 0x0008,
    kWM_PAINT = 0x000F,
    kWM_CLOSE = 0x0010,
    kWM_SHOWWINDOW = 0x0018,
    kWM_QUERYDRAGICON = 0x0037,
    kWM_KEYDOWN = 0x0100,
    kWM_KEYUP = 0x0101,
    kWM_CHAR = 0x0102,
    kWM_INITDIALOG = 0x0110,
    kWM_COMMAND = 0x0111,
    kWM_SYSCOMMAND = 0x0112,
    kWM_TIMER = 0x0113,
    kWM_LBUTTONDOWN = 0x0201,
    kWM_LBUTTONUP = 0x0202,
    kWM_LBUTTONDBLCLK = 0x0203,
    kWM_RBUTTONDOWN = 0x0204,
    kWM_RBUTTONUP = 0x0205,
    kWM_USER = 0x0400,
};

// Edit control requests.
enum EditMessage : uint32_t {
    kEM_GETSEL = 0x00B0,
    kEM_SETSEL = 0x00B1,
    kEM_SCROLLCARET = 0x00B7,
};

// Asks a property sheet to show the page with the index in wParam.
inline constexpr uint32_t kPSM_SETCURSEL = kWM_USER + 101;
// Ctrl+Tab (wParam 1) or Ctrl+Shift+Tab (wParam 0) pressed in a property
// sheet's window: the sheet shows the next or the previous page.
inline constexpr uint32_t PSM_PAGEKEY = kWM_USER + 120;

// Standard command identifiers of dialogs.
enum CommandId : int { IDC_OK = 1, IDC_CANCEL = 2 };

// System commands.
enum SystemCommand : uint32_t { kSC_CLOSE = 0xF060, kSC_MINIMIZE = 0xF020, kSC_RESTORE = 0xF120 };

// Button notification carried in the high word of a kWM_COMMAND's wParam.
inline constexpr uint32_t kBN_CLICKED = 0;

// Virtual-key codes used by the window system and its callers.
enum VirtualKey : uint32_t {
    kVK_BACK = 0x08,
    kVK_TAB = 0x09,
    kVK_RETURN = 0x0D,
    kVK_SHIFT = 0x10,
    kVK_CONTROL = 0x11,
    kVK_PAUSE = 0x13,
    kVK_CAPITAL = 0x14,
    kVK_ESCAPE = 0x1B,
    kVK_SPACE = 0x20,
    kVK_PRIOR = 0x21,
    kVK_NEXT = 0x22,
    kVK_END = 0x23,
    kVK_HOME = 0x24,
    kVK_LEFT = 0x25,
    kVK_UP = 0x26,
    kVK_RIGHT = 0x27,
    kVK_DOWN = 0x28,
    kVK_SNAPSHOT = 0x2C,
    kVK_INSERT = 0x2D,
    kVK_DELETE = 0x2E,
    kVK_NUMLOCK = 0x90,
    kVK_SCROLL = 0x91,
};

inline constexpr WPARAM MakeWParam(uint32_t low, uint32_t high) {
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
inline constexpr uint32_t LowWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFFu); }
inline constexpr uint32_t HighWord(uintptr_t v) {
    return static_cast<uint32_t>((v >> 16) & 0xFFFFu);
}
inline constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}

// Key data of kWM_KEYDOWN, kWM_CHAR and kWM_KEYUP: repeat count 1, the scan code in
// bits 16 to 23; a release also sets the previous-state and transition bits.
inline constexpr LPARAM KeyData(uint32_t scanCode, bool release) {
    uint32_t data = 1u | ((scanCode & 0xFFu) << 16);
    if (release) data |= 0xC0000000u;
    return static_cast<LPARAM>(static_cast<int32_t>(data));
}
inline constexpr uint32_t ScanCodeOf(LPARAM keyData) {
    return (static_cast<uint32_t>(keyData) >> 16) & 0xFFu;
}

}  // namespace platform
