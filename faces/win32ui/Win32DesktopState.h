#pragma once
// What a Win32Desktop holds (Windows types; for the desktop and its tests only).

#include <windows.h>

#include <deque>
#include <functional>

#include "faces/win32ui/Win32Renderer.h"
#include "faces/win32ui/Win32Tray.h"

namespace platform {

struct Win32DesktopState {
    Win32DesktopState();
    ~Win32DesktopState();
    Win32DesktopState(const Win32DesktopState&) = delete;
    Win32DesktopState& operator=(const Win32DesktopState&) = delete;

    // Model calls that window procedures leave for the wait to run.
    void defer(std::function<void()> call) { deferred.push_back(std::move(call)); }
    // Runs them; true when there were any.
    bool runDeferred();
    // Dispatches what the thread's real queue holds (a bounded number at a time).
    void dispatchRealMessages();

    std::deque<std::function<void()>> deferred;
    Win32Renderer renderer;
    Win32Tray tray;
    // Set by any thread that posts to the model's queue; ends the wait.
    HANDLE wakeEvent = nullptr;
};

}  // namespace platform
