/*
 * Holds the main thread's message queue: a process-wide Queue whose mutex-guarded deque takes
 * posts from any thread, and whose timer list is used only on the main thread. PeekWindowMessage
 * first runs handed-over message boxes, then takes the first matching posted message, then builds
 * a kWM_PAINT for a window that needs painting, then a kWM_TIMER for the earliest due timer.
 * GetWindowMessage repeats the peek. When nothing is pending it lets the desktop wait for input up
 * to the next timer's due time, then waits on the current clock's condition variable for a post or
 * that time.
 */
#include "window/MessageQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "base/ProcessResets.h"
#include "window/Desktop.h"
#include "window/Dialog.h"
#include "window/WindowSystemReset.h"

namespace platform {

namespace {

// Every program that uses windows links the queue, so the window system's reset
// is registered here.
[[maybe_unused]] const bool kWindowResetRegistered = base::RegisterProcessReset(&ResetWindowSystem);

// dueMs is an absolute time in milliseconds on the current clock. It moves forward each time the
// timer's message is taken with remove set.
struct Timer {
    WindowHandle window;
    unsigned id;
    uint32_t periodMs;
    uint64_t dueMs;
};

// The mutex guards messages only. The posted condition is signalled on every post and on
// WakeMessageQueue.
struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Message> messages;
    std::vector<Timer> timers;  // main thread only
};

// A function-local static, so the queue is built on first use from any thread.
Queue& queue() {
    static Queue instance;
    return instance;
}

// Walks from the handle's window up through its parents. A handle whose window is gone matches
// only when there is no filter.
bool matchesFilter(WindowHandle handle, Window* filter) {
    if (!filter) return true;
    for (Window* w = FindWindowByHandle(handle); w; w = w->parent()) {
        if (w == filter) return true;
    }
    return false;
}

// Takes the first matching message in post order. Messages for other windows are skipped but stay
// queued. With remove false the message stays too, which makes this a peek.
bool takePosted(Message& out, Window* filter, bool remove) {
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (filter && !matchesFilter(it->window, filter)) continue;
        out = *it;
        if (remove) q.messages.erase(it);
        return true;
    }
    return false;
}

// Nothing is queued or removed here, so the same window gets a kWM_PAINT on every call until it no
// longer needs painting. The first window in AllWindows order wins.
bool takePaint(Message& out, Window* filter) {
    for (Window* w : AllWindows()) {
        if (!w->paintsItself() || !w->needsPaint() || !w->isWindowVisible()) continue;
        if (filter && !matchesFilter(w->handle(), filter)) continue;
        out = Message{w->handle(), kWM_PAINT, 0, 0};
        return true;
    }
    return false;
}

// Among the timers already due it picks the one due earliest. For example, timers due at 900 and
// 950 with now at 1000 give the one due at 900.
bool takeTimer(Message& out, Window* filter, bool remove) {
    Queue& q = queue();
    uint64_t now = base::CurrentClock().nowMs();
    Timer* due = nullptr;
    for (Timer& t : q.timers) {
        if (t.dueMs > now) continue;
        if (filter && !matchesFilter(t.window, filter)) continue;
        if (!due || t.dueMs < due->dueMs) due = &t;
    }
    if (!due) return false;
    out = Message{due->window, kWM_TIMER, due->id, 0};
    // The timer is rescheduled from now, not from its old due time, so missed periods give one
    // message. For example, period 100, due 1000, taken at 1250: next due 1350.
    if (remove) due->dueMs = now + due->periodMs;
    return true;
}

// The earliest due time of all timers, which may already be past; GetWindowMessage then waits
// zero.
std::optional<uint64_t> nextTimerDue() {
    std::optional<uint64_t> next;
    for (const Timer& t : queue().timers) {
        if (!next || t.dueMs < *next) next = t.dueMs;
    }
    return next;
}

}  // namespace

// Only the zero handle is refused here; a window that is gone is dropped later by
// DispatchWindowMessage. The notify comes after the lock is released, and the desktop is woken as
// well.
bool PostWindowMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window == 0) return false;
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> guard(q.mutex);
        q.messages.push_back(Message{window, message, wParam, lParam});
    }
    q.posted.notify_all();
    CurrentDesktop().wake();
    return true;
}

bool PostWindowMessage(Window* window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return window && PostWindowMessage(window->handle(), message, wParam, lParam);
}

// A posted message always comes before a paint, and a paint before a timer.
bool PeekWindowMessage(Message& out, Window* filter, bool remove) {
    RunHandedOverMessageBoxes();
    if (takePosted(out, filter, remove)) return true;
    if (takePaint(out, filter)) return true;
    return takeTimer(out, filter, remove);
}

void GetWindowMessage(Message& out) {
    Queue& q = queue();
    for (;;) {
        if (PeekWindowMessage(out, nullptr, true)) return;
        WaitContext context;
        context.modal = InnermostModalDialog();
        context.deadlineMs = nextTimerDue();
        // True means the desktop delivered input, so the loop peeks again without waiting on the
        // clock.
        if (CurrentDesktop().waitForInput(context)) continue;
        base::Clock& clock = base::CurrentClock();
        std::unique_lock<std::mutex> lock(q.mutex);
        uint32_t timeout = base::kInfiniteWait;
        if (context.deadlineMs) {
            uint64_t now = clock.nowMs();
            uint64_t wait = *context.deadlineMs > now ? *context.deadlineMs - now : 0;
            // The wait is clamped below base::kInfiniteWait so a far deadline is never read as an
            // endless wait. Example: deadline 5000, now 4800 gives 200; a deadline already past
            // gives 0.
            timeout = static_cast<uint32_t>(std::min<uint64_t>(wait, base::kInfiniteWait - 1));
        }
        // Returns on a post or at the timeout. A due timer is then found by the next peek.
        clock.waitFor(lock, q.posted, timeout, [&q] { return !q.messages.empty(); });
    }
}

bool WaitForInputWhileBusy(std::optional<uint64_t> deadlineMs) {
    WaitContext context;
    context.busy = true;
    context.deadlineMs = deadlineMs;
    return CurrentDesktop().waitForInput(context);
}

LRESULT DispatchWindowMessage(const Message& message) {
    Window* window = FindWindowByHandle(message.window);
    if (!window) return 0;
    // A paint taken earlier is dropped if the window was painted since, for example by
    // UpdateWindow.
    if (message.message == kWM_PAINT && !window->needsPaint()) return 0;
    return window->sendMessage(message.message, message.wParam, message.lParam);
}

unsigned SetTimer(Window* window, unsigned id, uint32_t periodMs) {
    if (!window || !window->exists()) return 0;
    Queue& q = queue();
    // A window and id pair already set keeps its place and is restarted with the new period. Only
    // a new timer wakes the pump.
    uint64_t due = base::CurrentClock().nowMs() + periodMs;
    for (Timer& t : q.timers) {
        if (t.window == window->handle() && t.id == id) {
            t.periodMs = periodMs;
            t.dueMs = due;
            return id;
        }
    }
    q.timers.push_back(Timer{window->handle(), id, periodMs, due});
    WakeMessageQueue();
    return id;
}

bool KillTimer(Window* window, unsigned id) {
    if (!window) return false;
    auto& timers = queue().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
        return t.window == window->handle() && t.id == id;
    });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

void KillAllTimers(Window* window) {
    auto& timers = queue().timers;
    WindowHandle handle = window->handle();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [handle](const Timer& t) { return t.window == handle; }),
                 timers.end());
}

bool HasTimer(const Window* window, unsigned id) {
    for (const Timer& t : queue().timers) {
        if (t.window == window->handle() && t.id == id) return true;
    }
    return false;
}

void UpdateWindow(Window* window) {
    if (!window || !window->exists()) return;
    if (window->paintsItself() && window->needsPaint() && window->isWindowVisible()) {
        window->sendMessage(kWM_PAINT);
    }
    // The desktop's Painted event is sent whether or not a kWM_PAINT was needed.
    CurrentDesktop().windowEvent(*window, WindowEvent::Painted);
}

void WakeMessageQueue() {
    Queue& q = queue();
    { std::lock_guard<std::mutex> guard(q.mutex); }
    q.posted.notify_all();
}

size_t PendingMessageCount() {
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.mutex);
    return q.messages.size();
}

void ResetMessageQueue() {
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.mutex);
    // Timers are cleared under the same lock, together with the posted messages.
    q.messages.clear();
    q.timers.clear();
}

}  // namespace platform
