#include "watch/TrayIcon.h"

#include <cstring>

#include "core/ProcessState.h"

namespace tarvik {

bool setTrayIcon(platform::Window* window, platform::TrayOperation operation) {
    platform::TrayIconData icon;
    icon.window = window;
    icon.id = kTrayIconId;
    if (operation == platform::TrayOperation::Add) {
        icon.iconResource = kProgramIconResource;
        icon.callbackMessage = TrayNotifyMessage;
        icon.tip.assign(process.trayTipText, strnlen(process.trayTipText, kTrayTipChars));
    }
    return platform::CurrentDesktop().trayIcon(operation, icon);
}

}  // namespace tarvik
