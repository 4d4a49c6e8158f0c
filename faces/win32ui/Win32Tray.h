#pragma once
// The notification-area icon: Shell_NotifyIconW on a hidden window of its own.
// A click on the icon reaches the owner window as the icon's callback message,
// with the icon id as first and the mouse message as second parameter.

#include <windows.h>

#include <optional>

#include "window/Desktop.h"
#include "window/Window.h"

namespace platform {

class Win32Tray {
  public:
    Win32Tray();
    ~Win32Tray();
    Win32Tray(const Win32Tray&) = delete;
    Win32Tray& operator=(const Win32Tray&) = delete;

    bool add(const TrayIconData& icon);
    bool remove(const TrayIconData& icon);
    bool shown() const { return icon_.has_value(); }
    // The hidden window that receives the icon's messages.
    HWND window() const { return window_; }

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void post(UINT mouseMessage) const;

    HWND window_ = nullptr;
    std::optional<TrayIconData> icon_;
    WindowHandle owner_ = 0;
};

}  // namespace platform
