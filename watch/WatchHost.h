#pragma once
// What the online watch needs of the main window. The main window implements
// this interface and forwards its timer and tray-icon messages to OnlineWatch.

#include <cstdint>
#include <functional>

#include "window/Messages.h"

namespace platform {
class Window;
}

namespace tarvik {

// Posted to the main window when a poll's transfer has ended; the window then
// calls OnlineWatch::onTransferDone.
inline constexpr uint32_t PollTransferDoneMessage = platform::kWM_USER + 102;

class WatchHost {
  public:
    virtual ~WatchHost() = default;

    // The main window: owner of the tray icon, the polling timer and the boxes asked here.
    virtual platform::Window* window() = 0;
    // Shows the main window in its normal state.
    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
    // Runs "Find New BIOS" (CFindNewBiosDlg) modally; true when the user chose "YES".
    virtual bool runFindNewBiosDialog() = 0;
    // Posts a close request to the main window (which ends the program).
    virtual void postCloseRequest() = 0;
    // Runs OnProgramBios of the General page on the downloaded image.
    virtual void startProgramRun() = 0;
    // Starts (or restarts) a window timer on the main window; its identifier, 0 on failure.
    virtual uint32_t setTimer(uint32_t timerId, uint32_t periodMs) = 0;
    virtual void killTimer(uint32_t timerId) = 0;
    // Asked on the main thread when a transfer starts: a function that the
    // transfer's thread calls when it has ended, to have onTransferDone run on
    // the main thread (it posts PollTransferDoneMessage to the window).
    virtual std::function<void()> transferDoneNotice() = 0;
};

}  // namespace tarvik
