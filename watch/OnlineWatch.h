#pragma once
// The online watch: the main window in the notification area polls a service
// site for a BIOS image and offers a newer one. The main window owns one
// OnlineWatch and forwards its OK action, its timer, TrayNotifyMessage and
// PollTransferDoneMessage here. A poll's transfer runs on a worker thread, so
// the tray answers meanwhile; its result is handled on the main thread.

#include <cstdint>
#include <random>

#include "watch/PollFetch.h"
#include "watch/PollTransfer.h"
#include "watch/PolledImage.h"
#include "watch/WatchHost.h"
#include "window/Messages.h"

namespace tarvik {

class OnlineWatch {
  public:
    explicit OnlineWatch(WatchHost& host) : host_(host) {}

    // The watch's part of the OK action: starts the polling timer (its first
    // tick at a random moment inside the first period), sets the tray tip,
    // adds the tray icon and hides the main window. A POLLINGTIME that is no
    // usable period is named in "Program Status" with the period used.
    void enterTray();
    // A tick of the main window's timer: starts a poll's transfer, unless one
    // is still running (then the tick is skipped), and puts the timer back to
    // the period after the first tick or a back-off. The caller then does the
    // default handling.
    void onTimer(uint32_t timerId);
    // PollTransferDoneMessage: takes the transfer's result and goes on with the
    // downloaded image (scan, verify, offer). After a failed poll the next tick
    // waits longer (PollSchedule.h).
    void onTransferDone();
    // TrayNotifyMessage: wParam the icon identifier, lParam the mouse message.
    void onTrayNotify(platform::WPARAM iconId, platform::LPARAM mouseMessage);

    // Identifier of the polling timer; 0 once polling was stopped from the tray.
    uint32_t pollTimerId() const { return pollTimerId_; }
    // Not while a transfer runs.
    const PolledImage& polledImage() const { return polled_; }
    bool transferRunning() const { return transfer_.running(); }

  private:
    void startPoll();
    void takeFetchedImage();
    // Puts a complete download into imageBuffer as newImage; false when it has no room.
    bool takeDownloadedImage(const uint8_t* bytes, uint32_t size);
    void offerNewImage();
    void restoreWindow();
    void askToExit();
    void startTimer();
    // Arms the polling timer to tick after delayMs, then every delayMs.
    void armTimer(uint32_t delayMs);
    void scheduleAfterFailure();
    double randomUnit();

    WatchHost& host_;
    PolledImage polled_;
    uint32_t pollTimerId_ = 0;
    bool stoppedForGood_ = false;
    bool inTick_ = false;
    // The polling timer runs at the period (not at a first delay or a back-off).
    bool timerAtPeriod_ = false;
    uint32_t failedPolls_ = 0;  // failed polls in a row
    std::minstd_rand random_{std::random_device{}()};
    PollFetchResult fetched_;  // written by the transfer's thread until it is collected
    // Last: destroyed first, it stops the worker before the members it uses go.
    PollTransfer transfer_;
};

}  // namespace tarvik
