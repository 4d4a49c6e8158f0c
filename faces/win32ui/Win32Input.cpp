/*
 * Turns the user's input on real windows into messages posted to the model, so real controls never
 * change their own state. Controls that take input are subclassed with ControlInputProc. Top-level
 * windows, pages and sheets use the container class, whose ContainerProc handles closing, system
 * commands, dialog keys and tab choices. Each real window carries its model window's handle as a
 * property, and ModelWindowOf looks it up again for every message. Focus moves must not run inside
 * a window procedure, so they go through the deferral that the desktop's state installs.
 */
#include "faces/win32ui/Win32Input.h"

#include <commctrl.h>

#include "window/AccessKeys.h"
#include "window/Input.h"
#include "window/MessageQueue.h"
#include "window/PropertySheet.h"

namespace platform {

namespace {

constexpr wchar_t kModelProperty[] = L"TarvikWindow";
constexpr wchar_t kContainerClass[] = L"TarvikWindow";
constexpr UINT_PTR kInputSubclassId = 1;

DeferCall& Deferral() {
    // A single slot for the process, empty until SetInputDeferral fills it.
    static DeferCall defer;
    return defer;
}

void Defer(std::function<void()> call) {
    // With no deferral installed, before the desktop state exists or after its destructor, the
    // call is dropped.
    if (Deferral()) Deferral()(std::move(call));
}

// Bit 30 of the key data is set on auto-repeat, so a held space bar posts one button-down.
bool KeyHeldBefore(LPARAM lParam) { return (lParam & (1 << 30)) != 0; }
// The high bit of GetKeyState is set while the key is down.
bool ControlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool IsClickable(const Control& c) {
    return c.kind() == ControlKind::PushButton || c.kind() == ControlKind::DefPushButton ||
           c.kind() == ControlKind::CheckBox;
}

// Tab moves the model's focus to the next (Shift: previous) tab stop of the
// top-level window; the real focus follows the model's.
void MoveFocus(HWND from, bool backwards) {
    HWND top = GetAncestor(from, GA_ROOT);
    // When the focus is on the top-level window itself, null starts the search from its first tab
    // stop.
    HWND next = GetNextDlgTabItem(top, from == top ? nullptr : from, backwards);
    if (!next) return;
    // The handle is captured, not the pointer, so a window destroyed before the deferred call runs
    // is simply not found.
    WindowHandle handle = ModelWindowOf(next) ? ModelWindowOf(next)->handle() : 0;
    Defer([handle] {
        // This is the model's SetFocus. The renderer's syncFocus then moves the real focus.
        if (Window* w = FindWindowByHandle(handle)) SetFocus(w);
    });
}

// Enter, Escape, Tab and Ctrl+Tab as a dialog takes them; true when the key was one of them.
bool DialogKey(HWND hwnd, Window& window, UINT message, WPARAM key) {
    bool press = message == WM_KEYDOWN;
    switch (key) {
        case VK_RETURN:
        case VK_ESCAPE:
            if (press) {
                auto* control = dynamic_cast<Control*>(&window);
                // Enter clicks a push button. On a check box or any other window it reaches the
                // model as a dialog key.
                if (key == VK_RETURN && control && control->kind() != ControlKind::CheckBox &&
                    IsClickable(*control)) {
                    PostClick(*control);
                } else {
                    PostDialogKey(window, static_cast<uint32_t>(key));
                }
            }
            // Both key-down and key-up of these keys are swallowed.
            return true;
        case VK_TAB:
            if (press && ControlHeld()) {
                // Ctrl+Tab goes to the next page and Ctrl+Shift+Tab to the previous one.
                PostPageKey(window, !ShiftHeld());
            } else if (press) {
                MoveFocus(hwnd, ShiftHeld());
            }
            return true;
        default:
            return false;
    }
}

// The character messages of the keys above, which the model never sees.
bool IsDialogCharacter(WPARAM character) {
    // The characters these keys produce, including the line feed of Ctrl+Enter.
    return character == '\r' || character == '\x1b' || character == '\t' || character == '\n';
}

void PostMouse(Control& control, UINT message, LPARAM lParam) {
    // Disabled controls post nothing.
    if (control.isWindowEnabled()) PostWindowMessage(&control, message, 0, lParam);
}

LRESULT KeyInput(HWND hwnd, Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CHAR is kept out because its wParam is a character: '\t' and '\r' share values with
    // VK_TAB and VK_RETURN.
    if (message != WM_CHAR && DialogKey(hwnd, control, message, wParam)) return 0;
    if (message == WM_CHAR && IsDialogCharacter(wParam)) return 0;
    // Buttons and check boxes react only to the space bar; every other key on them is swallowed.
    if (IsClickable(control)) {
        // The space bar presses and releases a button, as the mouse does.
        if (wParam == VK_SPACE && message == WM_KEYDOWN && !KeyHeldBefore(lParam))
            PostMouse(control, kWM_LBUTTONDOWN, 0);
        if (wParam == VK_SPACE && message == WM_KEYUP) PostMouse(control, kWM_LBUTTONUP, 0);
        return 0;
    }
    // Controls other than buttons, check boxes and edit fields, list boxes among them, get no
    // keys.
    if (control.kind() != ControlKind::Edit) return 0;
    // Key data carry the scan code as the model's do; characters beyond ASCII have no key here.
    if (message == WM_CHAR && wParam >= 0x80) return 0;
    // Only key-down, key-up and WM_CHAR reach this point, so everything that is neither of the
    // first two is a character.
    UINT modelMessage = message == WM_KEYDOWN ? kWM_KEYDOWN
                        : message == WM_KEYUP ? kWM_KEYUP
                                              : kWM_CHAR;
    PostWindowMessage(&control, modelMessage, wParam, lParam);
    return 0;
}

LRESULT CALLBACK ControlInputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR) {
    // Null once the model window is gone; its mouse and key input is then swallowed.
    auto* control = dynamic_cast<Control*>(ModelWindowOf(hwnd));
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Lists keep their scroll bars (not client input); their lines, like
            // every other control, change only through the model.
            if (control) PostMouse(*control, message, lParam);
            return 0;
        case WM_MOUSEMOVE:
            // Drags are swallowed so the real control cannot start a selection of its own; plain
            // moves go on to default handling.
            if (wParam & (MK_LBUTTON | MK_RBUTTON)) return 0;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            if (control) return KeyInput(hwnd, *control, message, wParam, lParam);
            return 0;
        case WM_SYSCHAR:
            // Alt and a button's or check box's access key clicks it.
            if (Window* target =
                    control ? ControlWithAccessKey(*control->topLevel(), static_cast<char>(wParam))
                            : nullptr) {
                PostClick(*target);
                return 0;
            }
            // Alt with an unmatched key goes on to default handling.
            break;
        case WM_GETDLGCODE:
            // Asks for every key and character, so dialog-style navigation leaves Tab, Enter and
            // Escape to this procedure.
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_NCDESTROY:
            // Property and subclass are removed on the last message, using the id the subclass was
            // installed with.
            RemovePropW(hwnd, kModelProperty);
            RemoveWindowSubclass(hwnd, ControlInputProc, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

bool IsModelMenuCommand(const Window& window, UINT command) {
    for (const MenuItem& item : window.systemMenu()) {
        if (!item.separator && item.command == command) return true;
    }
    return false;
}

// A tab the user chose on a property sheet: the tab shown stays the model's
// until the model has switched pages.
void TabChosen(HWND tab, PropertySheetWindow& sheet) {
    // The tab control has already moved its selection. The chosen index is read, then the model's
    // page is selected again until the model switches.
    int index = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.activeIndex()), 0);
    // No selection (-1) or the page already shown posts nothing.
    if (index >= 0 && index != sheet.activeIndex())
        PostWindowMessage(&sheet, kPSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = ModelWindowOf(hwnd);
    switch (message) {
        case WM_CLOSE:
            // The model decides whether the window closes; the real one goes when it does.
            if (window) PostWindowMessage(window, kWM_SYSCOMMAND, kSC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND: {
            UINT command = static_cast<UINT>(wParam);
            // The system uses the low four bits of SC_ codes, so they are masked off before
            // comparing.
            UINT system = command & 0xFFF0u;
            // The model takes close, minimize, restore and its own menu items. Move, size and the
            // rest go to default handling.
            bool model = system == SC_CLOSE || system == SC_MINIMIZE || system == SC_RESTORE ||
                         (window && IsModelMenuCommand(*window, command));
            if (!model) break;
            if (window) PostWindowMessage(window, kWM_SYSCOMMAND, command, 0);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (window && DialogKey(hwnd, *window, message, wParam)) return 0;
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            auto* sheet = dynamic_cast<PropertySheetWindow*>(window);
            // Only a sheet's TCN_SELCHANGE is acted on, yet every notification returns 0.
            if (sheet && header->code == static_cast<UINT>(TCN_SELCHANGE))
                TabChosen(header->hwndFrom, *sheet);
            return 0;
        }
        case WM_NCDESTROY:
            RemovePropW(hwnd, kModelProperty);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void SetInputDeferral(DeferCall defer) { Deferral() = std::move(defer); }

void SetModelHandle(HWND hwnd, WindowHandle handle) {
    // The handle is stored as the property's value; 0 finds no model window.
    SetPropW(hwnd, kModelProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
}

Window* ModelWindowOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    // A missing property reads as null, which is handle 0.
    auto handle = reinterpret_cast<uintptr_t>(GetPropW(hwnd, kModelProperty));
    return FindWindowByHandle(static_cast<WindowHandle>(handle));
}

const wchar_t* ContainerClassName() {
    static bool registered = false;
    // The flag is set only on success, so a failed registration is tried again on the next call.
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ContainerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // The system colour index plus one, as a class brush requires.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kContainerClass;
        registered = RegisterClassExW(&wc) != 0;
    }
    return kContainerClass;
}

void InstallControlInput(HWND hwnd) {
    // The same id that WM_NCDESTROY removes.
    SetWindowSubclass(hwnd, ControlInputProc, kInputSubclassId, 0);
}

}  // namespace platform
