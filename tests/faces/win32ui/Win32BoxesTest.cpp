// The system's message boxes answer the model's questions, the notification
// area's icon reaches its owner, and the wait ends when a thread posts.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "os/System.h"
#include "tests/faces/win32ui/Win32Fixture.h"
#include "tests/support/Wait.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {
namespace {

using tarvik::testing::Win32Test;

// Drives the system's message box and the notification-area icon through the USER32 desktop, and
// checks a wait on the real queue. ShowMessageBox blocks the test thread in the box's own loop. A
// helper thread therefore finds the box by caption, reads its child windows into a BoxView and
// posts the answering click, and the test joins that thread before reading what it saw. The tray
// test sends the shell's callback message straight to the tray window and checks what the owner's
// onMessage records. The last test has a second thread post while the test thread waits.
class Win32Boxes : public Win32Test {};

// What a message box on screen shows.
struct BoxView {
    HWND box = nullptr;
    HWND owner = nullptr;
    bool ownerEnabled = false;
    std::string text;
    // Labels of the visible buttons in enumeration order, with '&' removed.
    std::vector<std::string> buttons;
    // Control id of the visible button with the default push-button style; stays 0 if there is
    // none.
    int defaultId = 0;
    bool icon = false;
};

// Removes every '&', so "&Yes" compares as "Yes".
std::string Plain(std::string label) {
    std::erase(label, '&');
    return label;
}

// Called by EnumChildWindows for each child window, with the BoxView passed as param; returning
// TRUE keeps the enumeration going.
BOOL CALLBACK ReadChild(HWND child, LPARAM param) {
    auto& view = *reinterpret_cast<BoxView*>(param);
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (std::wstring(name) == L"Button" && IsWindowVisible(child)) {
        view.buttons.push_back(Plain(Narrow(text)));
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) view.defaultId = GetDlgCtrlID(child);
    } else if (std::wstring(name) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
        // An icon counts only when the static actually holds one, and once found it stays found.
        view.icon = view.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (std::wstring(name) == L"Static" && text[0] != 0) {
        view.text = Narrow(text);
    }
    return TRUE;
}

// Waits (at most ten seconds) on another thread for the box with the caption,
// reads it and answers with the button id.
std::thread AnswerBox(std::wstring caption, int answer, std::optional<BoxView>& seen) {
    // The thread writes seen by reference, so the caller keeps it alive and reads it only after
    // join. If no box appears within ten seconds, seen stays empty.
    return std::thread([caption = std::move(caption), answer, &seen] {
        HWND box = nullptr;
        const bool found = tarvik::testing::WaitUntil(
            [&] { return (box = FindWindowW(L"#32770", caption.c_str())) != nullptr; },
            std::chrono::seconds(10), std::chrono::milliseconds(20));
        if (!found) return;
        BoxView view;
        view.box = box;
        view.owner = GetWindow(box, GW_OWNER);
        view.ownerEnabled = view.owner && IsWindowEnabled(view.owner);
        EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&view));
        seen = view;
        // Posting rather than sending keeps this thread from waiting on the box's thread. The box
        // takes the WM_COMMAND as a click on the answer button and returns its id.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    });
}

TEST_F(Win32Boxes, MessageBoxesShowTextButtonsAndIconAndReturnTheChosenButton) {
    struct BoxCase {
        unsigned type;
        std::vector<std::string> buttons;
        int defaultId;
        bool icon;
        int answer;
    };
    // In some cases the answer differs from the default button, for example Cancel against a
    // default OK, so the result shows that the posted id came back rather than the default.
    const BoxCase cases[] = {
        {kMB_OK | kMB_ICONEXCLAMATION, {"OK"}, kIDOK, true, kIDOK},
        {kMB_OKCANCEL, {"OK", "Cancel"}, kIDOK, false, kIDCANCEL},
        {kMB_YESNO | kMB_ICONQUESTION, {"Yes", "No"}, kIDYES, true, kIDNO},
        {kMB_YESNO | kMB_ICONQUESTION | kMB_DEFBUTTON2, {"Yes", "No"}, kIDNO, true, kIDYES},
        {kMB_OK | kMB_ICONHAND, {"OK"}, kIDOK, true, kIDOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        std::optional<BoxView> seen;
        std::thread answer = AnswerBox(L"BIOS Check", c.answer, seen);
        int result = ShowMessageBox(nullptr, "Are you sure to update BIOS ?", "BIOS Check", c.type);
        answer.join();
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(result, c.answer);
        EXPECT_EQ(seen->text, "Are you sure to update BIOS ?");
        EXPECT_EQ(seen->buttons, c.buttons);
        EXPECT_EQ(seen->defaultId, c.defaultId);
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_EQ(seen->owner, nullptr);
    }
}

TEST_F(Win32Boxes, AMessageBoxBelongsToItsShownOwnerAndDisablesItWhileOpen) {
    Dialog owner(102);
    ASSERT_TRUE(owner.create());
    owner.showWindow(kSW_SHOW);
    Deliver();
    HWND real = Real(owner);
    ASSERT_NE(real, nullptr);
    std::optional<BoxView> seen;
    // With no caption the box is titled with the program's base name, so the answering thread
    // looks for that title.
    std::thread answer = AnswerBox(Wide(ProgramBaseName()), kIDOK, seen);
    int result = ShowMessageBox(owner.control(1008), "Program BIOS OK !!!!!!", nullptr, kMB_OK);
    answer.join();
    EXPECT_EQ(result, kIDOK);
    ASSERT_TRUE(seen.has_value()) << "a box without caption shows the program name";
    EXPECT_EQ(seen->owner, real);
    // While open, the box disabled its owner, the real window of the dialog holding control 1008.
    // After the box returns, both the model and the real window are enabled again.
    EXPECT_FALSE(seen->ownerEnabled);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(IsWindowEnabled(real));
}

// A window that records the notification-area icon's messages.
class TrayOwner : public Dialog {
  public:
    // The message the tray uses to notify this window.
    static constexpr uint32_t kCallback = kWM_USER + 101;
    TrayOwner() : Dialog(102) {}
    std::vector<std::pair<WPARAM, LPARAM>> notifications;

  protected:
    bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        // Other messages return false, so the base dialog still handles them.
        if (message != kCallback) return false;
        notifications.emplace_back(wParam, lParam);
        result = 0;
        return true;
    }
};

TEST_F(Win32Boxes, TheNotificationAreaIconsClicksReachItsOwner) {
    TrayOwner owner;
    ASSERT_TRUE(owner.create());
    TrayIconData icon;
    icon.window = &owner;
    icon.id = 128;
    icon.iconResource = 128;
    icon.callbackMessage = TrayOwner::kCallback;
    icon.tip = std::string(70, 'T');
    ASSERT_TRUE(desktop_->trayIcon(TrayOperation::Add, icon));
    ASSERT_TRUE(desktop_->state().tray.shown());
    HWND target = desktop_->state().tray.window();
    ASSERT_NE(target, nullptr);
    // What the shell sends for a double-click and a right click (and a move, which is dropped).
    constexpr UINT kTrayCallback = WM_APP + 1;
    // The shell reports the icon as id 1; the owner receives the model id 128 instead, and the
    // mouse move never reaches it.
    for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP})
        SendMessageW(target, kTrayCallback, 1, static_cast<LPARAM>(mouse));
    Deliver();
    EXPECT_EQ(owner.notifications,
              (std::vector<std::pair<WPARAM, LPARAM>>{
                  {128, kWM_LBUTTONDBLCLK}, {128, kWM_RBUTTONDOWN}, {128, kWM_RBUTTONUP}}));

    TrayIconData other = icon;
    other.id = 7;
    // Deleting an id the tray does not hold fails and leaves the icon in place.
    EXPECT_FALSE(desktop_->trayIcon(TrayOperation::Delete, other));
    EXPECT_TRUE(desktop_->trayIcon(TrayOperation::Delete, icon));
    EXPECT_FALSE(desktop_->state().tray.shown());
    SendMessageW(target, kTrayCallback, 1, WM_LBUTTONDBLCLK);
    Deliver();
    EXPECT_EQ(owner.notifications.size(), 3u) << "a deleted icon reaches nobody";
}

TEST_F(Win32Boxes, AThreadsPostEndsTheWaitOnTheRealQueue) {
    Dialog window(100);
    ASSERT_TRUE(window.create());
    Deliver();
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        // The 50 ms sleep gives the test thread time to enter its wait before the post.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posted = PostWindowMessage(&window, kWM_USER + 7, 0, 0);
    });
    WaitContext context;
    // A deadline far away bounds each wait should the post never wake it; a
    // wake left from an earlier post may end one wait early.
    context.deadlineMs = base::CurrentClock().nowMs() + 10000;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool woke = true;
    // The loop stops when a wait times out (woke false), when the post has reached the model
    // queue, or after ten seconds. The earlier Deliver left the queue empty, so exactly one
    // message is expected.
    while (woke && PendingMessageCount() == 0 && std::chrono::steady_clock::now() < giveUp)
        woke = desktop_->waitForInput(context);
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(woke) << "the wait ended by the post, not by its deadline";
    EXPECT_EQ(PendingMessageCount(), 1u);
}

}  // namespace
}  // namespace platform
