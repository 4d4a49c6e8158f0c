/*
 * Supplies two clocks behind one interface: a system clock on the steady and wall clocks, and a
 * virtual clock whose milliseconds are moved by sleeps, advances and expired waits. A process-wide
 * atomic pointer chooses which one CurrentClock returns. The virtual clock guards its counters
 * with its own mutex, which is separate from the lock a caller passes to waitFor.
 */
#include "base/Clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace base {

namespace {

// The real pause of a virtual sleep, and the real time other threads get to
// wake a virtual waiter before its timeout is taken as passed.
constexpr std::chrono::milliseconds kRealSlice{1};

// Atomic so that UseClock on one thread and CurrentClock on another do not race; the pointer does
// not own the clock, which must outlive its time as current.
std::atomic<Clock*> currentClock{nullptr};

}  // namespace

uint64_t SystemClock::nowMs() {
    // The steady clock's epoch is arbitrary, so nowMs only measures intervals and never goes
    // backwards.
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

uint64_t SystemClock::unixSeconds() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count());
}

void SystemClock::sleepMs(uint32_t ms) {
    // A zero sleep still gives up the processor once instead of returning at once.
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SystemClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          uint32_t timeoutMs, const std::function<bool()>& pred) {
    if (timeoutMs == kInfiniteWait) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

uint64_t VirtualClock::nowMs() {
    std::lock_guard<std::mutex> guard(mutex_);
    return now_;
}

uint64_t VirtualClock::unixSeconds() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Example: set to 1000 s when now_ is 500, then at now_ 2700 this gives 1000 + 2200 / 1000 =
    // 1002 s.
    return unixBaseSeconds_ + (now_ - unixBaseAtMs_) / 1000;
}

void VirtualClock::setUnixSeconds(uint64_t seconds) {
    std::lock_guard<std::mutex> guard(mutex_);
    unixBaseSeconds_ = seconds;
    // Remembering the virtual moment of the set lets later virtual time add to the wall time.
    unixBaseAtMs_ = now_;
}

void VirtualClock::sleepMs(uint32_t ms) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        now_ += ms;
        slept_ += ms;
    }
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(kRealSlice);
    }
}

bool VirtualClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           uint32_t timeoutMs, const std::function<bool()>& pred) {
    // A predicate that already holds returns without the real pause or any virtual time passing.
    if (pred()) return true;
    if (timeoutMs == kInfiniteWait) {
        cv.wait(lock, pred);
        return true;
    }
    // nowMs takes mutex_, not the caller's lock, so computing the deadline while that lock is held
    // does not deadlock.
    uint64_t deadline = nowMs() + timeoutMs;
    // A zero timeout skips the real pause: the deadline equals now, and only the final pred()
    // decides.
    if (timeoutMs > 0 && cv.wait_for(lock, kRealSlice, pred)) return true;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Example: at now 100 with timeout 50 the clock moves to 150; if another thread already
        // advanced it to 200, it stays at 200 and never moves back.
        now_ = std::max(now_, deadline);
    }
    return pred();
}

void VirtualClock::advance(uint64_t ms) {
    std::lock_guard<std::mutex> guard(mutex_);
    now_ += ms;
}

uint64_t VirtualClock::sleptMs() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return slept_;
}

Clock& CurrentClock() {
    static SystemClock systemClock;
    Clock* clock = currentClock.load();
    return clock ? *clock : systemClock;
}

void UseClock(Clock* clock) { currentClock.store(clock); }

}  // namespace base
