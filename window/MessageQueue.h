#pragma once
// The main thread's message queue and pump. Any thread may post; the main
// thread peeks, gets and dispatches. Besides posted messages the queue gives
// kWM_PAINT to visible windows that need painting and kWM_TIMER for due window
// timers, in that order, and only when no posted message is waiting. Timers run
// on the current clock: with a virtual clock an idle pump moves the clock to
// the next timer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "window/Messages.h"
#include "window/Window.h"

namespace platform {

struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Any thread. False when the window does not exist.
bool PostWindowMessage(Window* window, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostWindowMessage(WindowHandle window, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

// Takes the next message for the window and its children (any window when
// filter is null) without waiting. False when there is none.
bool PeekWindowMessage(Message& out, Window* filter, bool remove);
// Waits for the next message for any window: while nothing is pending the
// desktop is asked for input, then the pump waits on the clock for a post or
// the next timer.
void GetWindowMessage(Message& out);
// While the program is at work: lets the desktop deliver what a user does now
// (WaitContext::busy), waiting at most until the deadline. False when it had
// nothing to deliver.
bool WaitForInputWhileBusy(std::optional<uint64_t> deadlineMs = std::nullopt);
// Delivers a message to its window's procedure; 0 for a window that is gone.
LRESULT DispatchWindowMessage(const Message& message);

// Window timers: kWM_TIMER with the id every periodMs. Setting an existing id
// of the window restarts it. Returns the id, 0 when the window does not exist.
unsigned SetTimer(Window* window, unsigned id, uint32_t periodMs);
bool KillTimer(Window* window, unsigned id);
void KillAllTimers(Window* window);
bool HasTimer(const Window* window, unsigned id);

// Paints the window now if it needs it (kWM_PAINT sent at once), then has the
// desktop draw it.
void UpdateWindow(Window* window);

// Wakes a pump that waits; any thread.
void WakeMessageQueue();
// Posted messages not yet taken (for tests and diagnostics).
size_t PendingMessageCount();
// Drops every posted message and every timer (tests).
void ResetMessageQueue();

}  // namespace platform
