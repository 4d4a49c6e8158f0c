#pragma once
// The notification-area icon: a QSystemTrayIcon where the desktop has a
// notification area, else a small stand-in window that takes the same clicks.
// Either way a click reaches the owner window as the icon's callback message,
// with the icon id as first and the mouse message as second parameter.

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "window/Desktop.h"
#include "window/Window.h"

namespace platform {

// The mouse messages a tray icon activation stands for.
std::vector<uint32_t> TrayMessagesOfActivation(QSystemTrayIcon::ActivationReason reason);

class QtTray {
  public:
    QtTray();
    ~QtTray();

    bool add(const TrayIconData& icon);
    bool remove(const TrayIconData& icon);

    // Where the desktop offers a notification area (tests may turn it off).
    bool systemTrayAvailable() const;
    void setSystemTrayAllowed(bool allowed) { systemTrayAllowed_ = allowed; }

    bool shown() const { return icon_.has_value(); }
    const std::optional<TrayIconData>& icon() const { return icon_; }
    // The stand-in window while it is shown, else null.
    QWidget* standIn() const { return standIn_.data(); }
    QSystemTrayIcon* systemIcon() const { return systemIcon_.get(); }

  private:
    void post(uint32_t mouseMessage) const;

    std::optional<TrayIconData> icon_;
    WindowHandle window_ = 0;
    std::unique_ptr<QSystemTrayIcon> systemIcon_;
    QPointer<QWidget> standIn_;
    bool systemTrayAllowed_ = true;
};

}  // namespace platform
