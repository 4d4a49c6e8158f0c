/*
 * Shows a single notification-area icon through a hidden popup window of its own class. The
 * constructor registers the class once and stores this in the window's user data so the static
 * WindowProc can reach the object. add puts up the icon with a private callback message, and post
 * filters each click the shell reports before reposting it to the owner window as the icon's own
 * callback message. Adding a new icon first removes the one already held.
 */
#include "faces/win32ui/Win32Tray.h"

#include <shellapi.h>

#include <algorithm>

#include "faces/win32ui/Win32Images.h"
#include "faces/win32ui/Win32Text.h"
#include "window/MessageQueue.h"

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"TarvikTray";
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr UINT kIconUid = 1;

void RegisterTrayClass(WNDPROC proc) {
    // The flag lasts for the process; a failed registration leaves it false so that a later tray
    // tries again.
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
}

NOTIFYICONDATAW IconData(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kIconUid;
    return data;
}

}  // namespace

Win32Tray::Win32Tray() {
    RegisterTrayClass(&WindowProc);
    window_ = CreateWindowExW(0, kClassName, L"Tarvik", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Tray::~Win32Tray() {
    if (icon_) remove(*icon_);
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK Win32Tray::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tray = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kTrayCallback && tray) {
        tray->post(static_cast<UINT>(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Tray::post(UINT mouseMessage) const {
    switch (mouseMessage) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            break;
        default:
            return;  // moves and the rest are of no interest to the program
    }
    if (!icon_) return;
    PostWindowMessage(owner_, icon_->callbackMessage, icon_->id, static_cast<LPARAM>(mouseMessage));
}

bool Win32Tray::add(const TrayIconData& data) {
    if (!window_) return false;
    if (icon_) remove(*icon_);
    TrayIconData icon = data;
    // The tip is cut twice: first to kTrayTipChars bytes of UTF-8, then, once widened, to the
    // szTip array's room less one, which leaves the zeroed last element as terminator.
    if (icon.tip.size() > kTrayTipChars) icon.tip.resize(kTrayTipChars);
    NOTIFYICONDATAW shell = IconData(window_);
    shell.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    shell.uCallbackMessage = kTrayCallback;
    shell.hIcon = IconOf(icon.iconResource, GetSystemMetrics(SM_CXSMICON));
    std::wstring tip = Wide(icon.tip);
    size_t room = sizeof(shell.szTip) / sizeof(shell.szTip[0]) - 1;
    tip.resize(std::min(tip.size(), room));
    std::copy(tip.begin(), tip.end(), shell.szTip);
    if (!Shell_NotifyIconW(NIM_ADD, &shell)) return false;
    icon_ = icon;
    // Later clicks are posted to this handle; it is 0 when the icon names no window.
    owner_ = icon.window ? icon.window->handle() : 0;
    return true;
}

bool Win32Tray::remove(const TrayIconData& data) {
    // Only the icon now shown, matched by both id and window, is removed; any other request
    // returns false and changes nothing.
    if (!icon_ || icon_->id != data.id || icon_->window != data.window) return false;
    NOTIFYICONDATAW shell = IconData(window_);
    Shell_NotifyIconW(NIM_DELETE, &shell);
    icon_.reset();
    owner_ = 0;
    return true;
}

}  // namespace platform
