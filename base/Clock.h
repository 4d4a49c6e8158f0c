#pragma once
// Every wait, sleep and timer goes through the clock; tests use a virtual one.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace base {

// A timeout that never ends.
inline constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t nowMs() = 0;
    // Wall time: seconds since 1970-01-01 UTC.
    virtual uint64_t unixSeconds() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Waits on cv until pred() holds or timeoutMs has passed on this clock.
    // Returns pred(). A virtual clock advances by the whole timeout when pred()
    // does not hold at once and nothing else wakes the waiter. kInfiniteWait
    // waits until pred() holds.
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         uint32_t timeoutMs, const std::function<bool()>& pred) = 0;
};

class SystemClock : public Clock {
  public:
    uint64_t nowMs() override;
    uint64_t unixSeconds() override;
    void sleepMs(uint32_t ms) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, const std::function<bool()>& pred) override;
};

// Time moves only when someone sleeps or advances it, or a wait runs out.
// A sleep also pauses the caller for a real millisecond at most, and a wait
// first gives other threads a real millisecond to wake it, so that polling
// threads never spin a core. Thread-safe.
class VirtualClock : public Clock {
  public:
    uint64_t nowMs() override;
    // The wall time set last, plus the virtual time passed since.
    uint64_t unixSeconds() override;
    void sleepMs(uint32_t ms) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, const std::function<bool()>& pred) override;
    void advance(uint64_t ms);
    void setUnixSeconds(uint64_t seconds);
    uint64_t sleptMs() const;  // total of all sleeps, for tests

  private:
    mutable std::mutex mutex_;
    uint64_t now_ = 0;
    uint64_t slept_ = 0;
    uint64_t unixBaseSeconds_ = 0;
    uint64_t unixBaseAtMs_ = 0;
};

// The clock in use: the one last given to UseClock, else the system clock.
Clock& CurrentClock();
// Makes clock the current clock; null goes back to the system clock.
void UseClock(Clock* clock);

}  // namespace base
