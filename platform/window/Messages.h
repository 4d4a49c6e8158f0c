#pragma once
// Window messages, their parameters and the key codes the window system uses.

#include <cstdint>

namespace platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum WindowMessage : uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_SHOWWINDOW = 0x0018,
    WM_QUERYDRAGICON = 0x0037,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_USER = 0x0400,
};

// Edit control requests.
enum EditMessage : uint32_t {
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_SCROLLCARET = 0x00B7,
};

// Asks a property sheet to show the page with the index in wParam.
inline constexpr uint32_t PSM_SETCURSEL = WM_USER + 101;
// Ctrl+Tab (wParam 1) or Ctrl+Shift+Tab (wParam 0) pressed in a property
// sheet's window: the sheet shows the next or the previous page.
inline constexpr uint32_t PSM_PAGEKEY = WM_USER + 120;

// Standard command identifiers of dialogs.
enum CommandId : int { IDC_OK = 1, IDC_CANCEL = 2 };

// System commands.
enum SystemCommand : uint32_t { SC_CLOSE = 0xF060, SC_MINIMIZE = 0xF020, SC_RESTORE = 0xF120 };

// Button notification carried in the high word of a WM_COMMAND's wParam.
inline constexpr uint32_t BN_CLICKED = 0;

// Virtual-key codes used by the window system and its callers.
enum VirtualKey : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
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

// Key data of WM_KEYDOWN, WM_CHAR and WM_KEYUP: repeat count 1, the scan code in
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
