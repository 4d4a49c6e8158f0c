#include "tests/watch/FakeWatchHost.h"

#include "core/ProcessState.h"

namespace tarvik::testing {

bool FakeWatchHost::runFindNewBiosDialog() {
    events.push_back("find new bios");
    clock_.advance(answerDelayMs);
    if (answers_.empty()) return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void FakeWatchHost::startProgramRun() {
    events.push_back("program bios");
    quietCheckDuringRun = process.quietCheck;
}

uint32_t FakeWatchHost::setTimer(uint32_t timerId, uint32_t periodMs) {
    events.push_back("set timer " + std::to_string(timerId) + " " + std::to_string(periodMs));
    timer_ = Timer{timerId, periodMs, clock_.nowMs() + periodMs};
    return timerId;
}

void FakeWatchHost::killTimer(uint32_t timerId) {
    events.push_back("kill timer " + std::to_string(timerId));
    if (timer_ && timer_->id == timerId) timer_.reset();
}

bool FakeWatchHost::deliverNextTick(OnlineWatch& watch) {
    if (!timer_) return false;
    const uint64_t now = clock_.nowMs();
    if (timer_->dueMs > now) clock_.advance(timer_->dueMs - now);
    const uint32_t id = timer_->id;
    timer_->dueMs += timer_->periodMs;
    watch.onTimer(id);
    return true;
}

}  // namespace tarvik::testing
