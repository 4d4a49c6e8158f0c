#pragma once
// The desktop of real windows: Qt 6 widgets draw the window model, message
// boxes and the open-file dialog are Qt dialogs, the notification-area icon is
// a system tray icon (or a stand-in window), and the pump's wait runs Qt's
// event loop until input arrives, a thread posts, or the next timer is due.
// This header is free of Qt so that the program can choose its desktop.

#include <memory>
#include <optional>
#include <string>

#include "window/Desktop.h"

namespace platform {

struct QtDesktopState;

class QtDesktop : public Desktop {
  public:
    // Starts the Qt application on first use (it then lives until the process ends).
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    // Whether Qt can show windows here: a display, a Wayland socket or a
    // platform named by QT_QPA_PLATFORM. Without one the console desktop serves.
    static bool DisplayAvailable();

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
    void showBusy(bool busy) override;

    // The renderer's state, for QtProbe.
    QtDesktopState& state() { return *state_; }

  private:
    std::unique_ptr<QtDesktopState> state_;
    bool busy_ = false;
};

}  // namespace platform
