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
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
}

// Broadcast to top-level windows when the shell's taskbar (re)starts.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

NOTIFYICONDATAW IconData(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kIconUid;
    return data;
}

// Copies text into a fixed field of the shell's record, cut to fit with its terminator.
template <size_t N>
void CopyCut(std::string_view text, wchar_t (&field)[N]) {
    std::wstring wide = Wide(text);
    wide.resize(std::min(wide.size(), N - 1));
    std::copy(wide.begin(), wide.end(), field);
    field[wide.size()] = L'\0';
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
    // A restarted shell has lost the icon: it is added again.
    if (message == TaskbarCreatedMessage() && message != 0 && tray && tray->icon_) {
        tray->addToShell(*tray->icon_);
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
    if (icon.tip.size() > kTrayTipChars) icon.tip.resize(kTrayTipChars);
    if (!addToShell(icon)) return false;
    icon_ = icon;
    owner_ = icon.window ? icon.window->handle() : 0;
    return true;
}

bool Win32Tray::addToShell(const TrayIconData& icon) const {
    NOTIFYICONDATAW shell = IconData(window_);
    shell.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    shell.uCallbackMessage = kTrayCallback;
    shell.hIcon = IconOf(icon.iconResource, GetSystemMetrics(SM_CXSMICON));
    CopyCut(icon.tip, shell.szTip);
    return Shell_NotifyIconW(NIM_ADD, &shell) != FALSE;
}

bool Win32Tray::notify(const TrayIconData& data, std::string_view title, std::string_view text) {
    if (!icon_ || icon_->id != data.id || icon_->window != data.window) return false;
    NOTIFYICONDATAW shell = IconData(window_);
    shell.uFlags = NIF_INFO;
    shell.dwInfoFlags = NIIF_INFO;
    CopyCut(title, shell.szInfoTitle);
    CopyCut(text, shell.szInfo);
    return Shell_NotifyIconW(NIM_MODIFY, &shell) != FALSE;
}

bool Win32Tray::remove(const TrayIconData& data) {
    if (!icon_ || icon_->id != data.id || icon_->window != data.window) return false;
    NOTIFYICONDATAW shell = IconData(window_);
    Shell_NotifyIconW(NIM_DELETE, &shell);
    icon_.reset();
    owner_ = 0;
    return true;
}

}  // namespace platform
