#pragma once
// The program's notification-area icon.

#include <cstdint>
#include <string_view>

#include "window/Desktop.h"
#include "window/Messages.h"

namespace tarvik {

inline constexpr unsigned kTrayIconId = 128;
inline constexpr int kProgramIconResource = 128;
// Sent to the main window by the tray icon: wParam the icon identifier, lParam the mouse message.
inline constexpr uint32_t TrayNotifyMessage = platform::kWM_USER + 101;

// Adds the icon of window (identifier 128, the program icon, TrayNotifyMessage,
// tip cut to 63 characters) or deletes it by window and identifier (tip unused).
// Returns the system's result.
bool setTrayIcon(platform::Window* window, platform::TrayOperation operation,
                 std::string_view tip = {});

}  // namespace tarvik
