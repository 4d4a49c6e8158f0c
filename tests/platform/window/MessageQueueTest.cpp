/*
 * Tests the emulated message queue with a Dialog subclass that records what it handles. Messages
 * are taken with GetMessage or PeekMessage and passed to DispatchMessage, which calls the dialog's
 * onPaint, onTimer or onMessage. The tests cover the order of posts from another thread, peeking
 * filtered by window with or without removal, a WM_PAINT that is produced only when nothing else
 * is queued, and timers that fire on the fixture's virtual clock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/window/Dialog.h"
#include "platform/window/MessageQueue.h"
#include "tests/platform/window/WindowFixture.h"

namespace platform {
namespace {

using tarvik::testing::WindowTest;

// Both ids lie above WM_USER, so they cannot collide with the system's messages.
constexpr uint32_t kTick = WM_USER + 107;
constexpr uint32_t kOther = WM_USER + 1;

// A dialog that records the messages it handles.
class RecordingDialog : public Dialog {
  public:
    using Dialog::Dialog;
    std::vector<std::string> log;
    int ticks = 0;
    int paints = 0;
    std::vector<std::pair<unsigned, uint64_t>> timers;

  protected:
    void onPaint() override {
        ++paints;
        log.push_back("paint");
    }
    void onTimer(unsigned id) override {
        // Each firing is stored with the virtual time, so tests can check exact times as well as
        // order.
        timers.push_back({id, CurrentClock().nowMs()});
        log.push_back("timer " + std::to_string(id));
    }
    // Returning false leaves every message other than these two unhandled by this class.
    bool onMessage(uint32_t message, WPARAM, LPARAM, LRESULT&) override {
        if (message == kTick) {
            ++ticks;
            return true;
        }
        if (message == kOther) {
            log.push_back("other");
            return true;
        }
        return false;
    }
};

class MessageQueue : public WindowTest {};

TEST_F(MessageQueue, PostsFromAnotherThreadArriveInOrder) {
    RecordingDialog dialog(138);
    ASSERT_TRUE(dialog.create());
    constexpr int kPosts = 5000;
    std::thread poster([&dialog] {
        // wParam carries the sequence number 0 to 4999, so order is checked by comparing it with
        // the count received so far.
        for (int i = 0; i < kPosts; ++i) PostMessage(&dialog, kTick, static_cast<WPARAM>(i), 0);
    });
    int received = 0;
    bool inOrder = true;
    Message m;
    while (received < kPosts) {
        GetMessage(m);
        // Other messages are skipped without dispatch and do not count.
        if (m.message != kTick) continue;
        inOrder = inOrder && m.wParam == static_cast<WPARAM>(received);
        ++received;
        DispatchMessage(m);
    }
    poster.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(dialog.ticks, kPosts);
    // Once every post has been consumed, nothing is left queued.
    EXPECT_EQ(PendingMessageCount(), 0u);
}

TEST_F(MessageQueue, PeekFiltersByWindowAndKeepsOthers) {
    RecordingDialog first(138);
    RecordingDialog second(153);
    ASSERT_TRUE(first.create());
    ASSERT_TRUE(second.create());
    PostMessage(&first, kOther);
    PostMessage(&second, kTick);
    Message m;
    // With false the message stays queued; with true it is removed, so the next peek for second
    // finds nothing.
    ASSERT_TRUE(PeekMessage(m, &second, false));
    EXPECT_EQ(m.message, kTick);
    ASSERT_TRUE(PeekMessage(m, &second, true));
    EXPECT_FALSE(PeekMessage(m, &second, true));
    // A null window peeks at any window, and first's message was kept through the filtered peeks.
    ASSERT_TRUE(PeekMessage(m, nullptr, true));
    EXPECT_EQ(m.window, first.handle());
    EXPECT_FALSE(PostMessage(static_cast<Window*>(nullptr), kTick));
}

TEST_F(MessageQueue, PaintComesWhenNothingElseIsPendingAndOnlyOnce) {
    RecordingDialog dialog(153);
    ASSERT_TRUE(dialog.create());
    Message m;
    EXPECT_FALSE(PeekMessage(m, nullptr, true)) << "a hidden window is not painted";
    dialog.showWindow(SW_SHOW);
    PostMessage(&dialog, kOther);
    // The posted message comes before the paint, even though the window was shown first.
    ASSERT_TRUE(PeekMessage(m, nullptr, true));
    EXPECT_EQ(m.message, kOther);
    DispatchMessage(m);
    ASSERT_TRUE(PeekMessage(m, nullptr, true));
    EXPECT_EQ(m.message, static_cast<uint32_t>(WM_PAINT));
    DispatchMessage(m);
    EXPECT_FALSE(PeekMessage(m, nullptr, true));
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"other", "paint"}));

    dialog.invalidate();
    // UpdateWindow paints synchronously and validates the window, so no WM_PAINT is queued
    // afterwards.
    UpdateWindow(&dialog);
    EXPECT_EQ(dialog.paints, 2) << "UpdateWindow paints at once";
    EXPECT_FALSE(PeekMessage(m, nullptr, true));
}

TEST_F(MessageQueue, TimersRunOnTheVirtualClock) {
    RecordingDialog dialog(153);
    ASSERT_TRUE(dialog.create());
    uint64_t start = clock().nowMs();
    // SetTimer returns the timer id that was passed to it.
    EXPECT_EQ(SetTimer(&dialog, 1, 5 * 60 * 1000), 1u);
    EXPECT_EQ(SetTimer(&dialog, 2, 60 * 1000), 2u);
    Message m;
    EXPECT_FALSE(PeekMessage(m, nullptr, true)) << "nothing is due yet";
    // The pump, with nothing else to do, moves the clock to each timer in turn.
    desktop().letTimerRun(5);  // the last two are due together: five waits
    for (int i = 0; i < 6; ++i) {
        GetMessage(m);
        DispatchMessage(m);
    }
    // Timer 2 fires every 60000 ms and timer 1 once at 300000 ms. At 300000 both are due, and
    // timer 1, set first, is delivered first.
    std::vector<std::pair<unsigned, uint64_t>> expected = {
        {2, start + 60000},  {2, start + 120000}, {2, start + 180000},
        {2, start + 240000}, {1, start + 300000}, {2, start + 300000}};
    EXPECT_EQ(dialog.timers, expected);
    EXPECT_EQ(desktop().pendingActions(), 0u);

    EXPECT_TRUE(KillTimer(&dialog, 2));
    // The second kill fails because the timer is already gone.
    EXPECT_FALSE(KillTimer(&dialog, 2));
    EXPECT_TRUE(HasTimer(&dialog, 1));
    // Setting the timer again restarts its period from now.
    clock().advance(1000);
    SetTimer(&dialog, 1, 5 * 60 * 1000);
    clock().advance(5 * 60 * 1000 - 1);
    EXPECT_FALSE(PeekMessage(m, nullptr, true));
    clock().advance(1);
    ASSERT_TRUE(PeekMessage(m, nullptr, true));
    EXPECT_EQ(m.message, static_cast<uint32_t>(WM_TIMER));
    dialog.destroy();
    EXPECT_FALSE(HasTimer(&dialog, 1)) << "destroying a window stops its timers";
}

}  // namespace
}  // namespace platform
