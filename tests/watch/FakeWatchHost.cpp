/*
 * A scripted WatchHost for the watch tests. It records each request from the watch as a text line
 * in events, keeps at most one timer whose due time lives on the virtual clock, and counts
 * transfer-end notices that may be posted from another thread. A test calls deliverTickOnly to
 * move the clock to the timer and call onTimer. It calls finishTransfer to wait in real time for a
 * posted notice and then pass it to onTransferDone. deliverNextTick does both in that order.
 * notices_ and delivered_, guarded by noticeMutex_, pair each posted notice with exactly one
 * delivery.
 */
#include "tests/watch/FakeWatchHost.h"

#include <chrono>

namespace tarvik::testing {

bool FakeWatchHost::runFindNewBiosDialog() {
    // The event is recorded before the hook runs, so a hook sees the dialog already logged.
    events.push_back("find new bios");
    if (onFindNewBios) onFindNewBios();
    // The clock moves by the answer delay before answering. A timer the watch sets after the
    // answer therefore counts from the moment of the answer. With no answers queued the dialog
    // counts as Cancel.
    clock_.advance(answerDelayMs);
    if (answers_.empty()) return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void FakeWatchHost::startProgramRun() {
    events.push_back("program bios");
    if (onProgramRun) onProgramRun();
}

uint32_t FakeWatchHost::setTimer(uint32_t timerId, uint32_t periodMs) {
    events.push_back("set timer " + std::to_string(timerId) + " " + std::to_string(periodMs));
    // Only one timer is kept. Setting any id replaces the one before, with its due time at now +
    // period.
    timer_ = Timer{timerId, periodMs, clock_.nowMs() + periodMs};
    return timerId;
}

void FakeWatchHost::killTimer(uint32_t timerId) {
    events.push_back("kill timer " + std::to_string(timerId));
    // A kill for a different id leaves the running timer alone.
    if (timer_ && timer_->id == timerId) timer_.reset();
}

bool FakeWatchHost::deliverTickOnly(OnlineWatch& watch) {
    if (!timer_) return false;
    const uint64_t now = clock_.nowMs();
    // The clock only moves forward. A tick already overdue is delivered at the current time.
    if (timer_->dueMs > now) clock_.advance(timer_->dueMs - now);
    const uint32_t id = timer_->id;
    // The next due time is stored before onTimer runs. If the watch calls setTimer during the
    // tick, that call replaces the timer and its own due time wins.
    timer_->dueMs += timer_->periodMs;
    watch.onTimer(id);
    return true;
}

bool FakeWatchHost::deliverNextTick(OnlineWatch& watch) {
    // The && means no transfer is awaited when no timer was running.
    return deliverTickOnly(watch) && finishTransfer(watch);
}

std::function<void()> FakeWatchHost::transferDoneNotice() {
    // The notice captures this, so the host must outlive any transfer that may still post it. It
    // may be called from the transfer's thread, hence the lock.
    return [this] {
        std::lock_guard<std::mutex> lock(noticeMutex_);
        ++notices_;
        noticed_.notify_all();
    };
}

bool FakeWatchHost::finishTransfer(OnlineWatch& watch, uint32_t timeoutMs) {
    // Returns true without using up a notice when the watch has no transfer running.
    if (!watch.transferRunning()) return true;
    {
        std::unique_lock<std::mutex> lock(noticeMutex_);
        if (!noticed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return notices_ > delivered_; })) {
            return false;
        }
        ++delivered_;
    }
    // Called after the lock is released, so that a notice posted while the watch handles the end
    // cannot block on noticeMutex_.
    watch.onTransferDone();
    return true;
}

int FakeWatchHost::transferNotices() const {
    std::lock_guard<std::mutex> lock(noticeMutex_);
    return notices_;
}

}  // namespace tarvik::testing
