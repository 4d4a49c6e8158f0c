#pragma once
// A main window for the watch's tests: records what the watch asks of it and
// runs the polling timer on the virtual clock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "watch/OnlineWatch.h"
#include "watch/WatchHost.h"
#include "window/Window.h"

namespace tarvik::testing {

class FakeWatchHost : public WatchHost {
  public:
    explicit FakeWatchHost(base::VirtualClock& clock) : clock_(clock) {}

    platform::Window* window() override { return &mainWindow; }
    void showMainWindow() override { events.push_back("show window"); }
    void hideMainWindow() override { events.push_back("hide window"); }
    bool runFindNewBiosDialog() override;
    void postCloseRequest() override { events.push_back("post close"); }
    void startProgramRun() override;
    uint32_t setTimer(uint32_t timerId, uint32_t periodMs) override;
    void killTimer(uint32_t timerId) override;
    std::function<void()> transferDoneNotice() override;

    // Called as "Find New BIOS" opens, before it is answered.
    std::function<void()> onFindNewBios;
    // Answers of "Find New BIOS" (true: YES); none left: Cancel.
    void answerFindNewBios(bool yes) { answers_.push_back(yes); }
    // Moves the clock to the running timer's next tick and delivers it to the
    // watch, then waits for the poll's transfer and delivers its end, as the
    // main window's pump would; false when no timer runs or the transfer did
    // not end within a minute.
    bool deliverNextTick(OnlineWatch& watch);
    // Delivers only the tick (the transfer goes on).
    bool deliverTickOnly(OnlineWatch& watch);
    // Waits (at most timeoutMs of real time) until the running transfer has
    // posted its end, then delivers it; true when nothing was running.
    bool finishTransfer(OnlineWatch& watch, uint32_t timeoutMs = 60000);
    int transferNotices() const;
    bool timerRunning() const { return timer_.has_value(); }
    // Clock time of the next tick; the timer must run.
    uint64_t nextTickAt() const { return timer_->dueMs; }
    uint32_t timerPeriodMs() const { return timer_->periodMs; }

    platform::Window mainWindow;  // never created: only its address counts
    uint32_t answerDelayMs = 0;   // how long the user looks at "Find New BIOS"
    std::vector<std::string> events;
    int32_t quietCheckDuringRun = -1;

  private:
    struct Timer {
        uint32_t id;
        uint32_t periodMs;
        uint64_t dueMs;
    };
    base::VirtualClock& clock_;
    std::deque<bool> answers_;
    std::optional<Timer> timer_;
    mutable std::mutex noticeMutex_;
    std::condition_variable noticed_;
    int notices_ = 0;    // posted by transfers
    int delivered_ = 0;  // handed to the watch
};

}  // namespace tarvik::testing
