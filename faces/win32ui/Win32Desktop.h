#pragma once
// The desktop of real USER32 windows: the window model drawn with the system's
// windows and controls, message boxes by MessageBoxW, the open-file dialog by
// GetOpenFileNameW, the notification-area icon by Shell_NotifyIconW, and the
// pump's wait on the thread's real message queue until input arrives, a thread
// posts, or the next timer is due. This header is free of <windows.h> so that
// the program can choose its desktop.

#include <memory>
#include <optional>
#include <string>

#include "window/Desktop.h"

namespace platform {

struct Win32DesktopState;

class Win32Desktop : public Desktop {
  public:
    // Measures the templates' fonts: create the desktop before the windows.
    Win32Desktop();
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    int messageBox(const MessageBoxRequest& box) override;
    bool needsUiThread() const override { return true; }
    void windowEvent(Window& window, WindowEvent event) override;
    void listChanged(Window& control, const ListBox& list, ListBox::Change change,
                     int index) override;
    bool waitForInput(const WaitContext& context) override;
    void wake() override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;
    bool trayIcon(TrayOperation operation, const TrayIconData& icon) override;
    void beep(uint32_t type) override;

    // The renderer's state, for tests.
    Win32DesktopState& state() { return *state_; }

  private:
    std::unique_ptr<Win32DesktopState> state_;
};

}  // namespace platform
