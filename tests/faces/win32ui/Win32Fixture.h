#pragma once
// Tests of the USER32 desktop: a test machine with the program's resources,
// the desktop installed, and a pump that delivers what the real windows posted.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "faces/win32ui/Win32Desktop.h"
#include "faces/win32ui/Win32DesktopState.h"
#include "faces/win32ui/Win32Text.h"
#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

class Win32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
        desktop_ = std::make_unique<platform::Win32Desktop>();
        platform::SetDesktop(desktop_.get());
    }

    void TearDown() override {
        platform::SetDesktop(&machine_.desktop());
        desktop_.reset();
    }

    // Dispatches the real queue, then delivers every posted model message and
    // pending paint, twice over (a model change may post again).
    void Deliver() {
        for (int round = 0; round < 2; ++round) {
            desktop_->state().dispatchRealMessages();
            desktop_->state().runDeferred();
            platform::Message message;
            while (platform::PeekWindowMessage(message, nullptr, true))
                platform::DispatchWindowMessage(message);
        }
    }

    // The real window of a model window, or null.
    HWND Real(const platform::Window& window) {
        return desktop_->state().renderer.existingHwnd(window);
    }

    static std::string ClassOf(HWND hwnd) {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        return platform::Narrow(name);
    }
    static std::string TextOf(HWND hwnd) {
        wchar_t text[512] = {};
        GetWindowTextW(hwnd, text, 512);
        return platform::Narrow(text);
    }
    static DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

    TestMachine machine_;
    std::unique_ptr<platform::Win32Desktop> desktop_;
};

}  // namespace tarvik::testing
