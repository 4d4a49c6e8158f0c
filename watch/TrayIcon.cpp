#include "watch/TrayIcon.h"

namespace tarvik {

bool setTrayIcon(platform::Window* window, platform::TrayOperation operation,
                 std::string_view tip) {
    platform::TrayIconData icon;
    icon.window = window;
    icon.id = kTrayIconId;
    if (operation == platform::TrayOperation::Add) {
        icon.iconResource = kProgramIconResource;
        icon.callbackMessage = TrayNotifyMessage;
        icon.tip = tip.substr(0, platform::kTrayTipChars);
    }
    return platform::CurrentDesktop().trayIcon(operation, icon);
}

bool showTrayNotice(platform::Window* window, std::string_view text) {
    platform::TrayIconData icon;
    icon.window = window;
    icon.id = kTrayIconId;
    return platform::CurrentDesktop().trayNotice(icon, "Tarvik", text);
}

}  // namespace tarvik
