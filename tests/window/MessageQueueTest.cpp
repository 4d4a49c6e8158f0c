/*
 * Exercises the window message queue through a dialog that logs what it handles: ordered delivery
 * of messages posted from another thread, peeking filtered by window, a paint made only when the
 * queue is otherwise empty, and timers that fire on the fixture's virtual clock. Each test creates
 * dialogs from resource templates registered by the WindowTest fixture. It pumps with
 * GetWindowMessage or PeekWindowMessage and hands messages to DispatchWindowMessage, which reaches
 * the dialog's overrides.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/window/WindowFixture.h"
#include "window/Dialog.h"
#include "window/MessageQueue.h"

namespace platform {
namespace {

using tarvik::testing::WindowTest;

constexpr uint32_t kTick = kWM_USER + 107;
constexpr uint32_t kOther = kWM_USER + 1;

// A dialog that records the messages it handles.
class RecordingDialog : public Dialog {
  public:
    using Dialog::Dialog;
    std::vector<std::string> log;
    int ticks = 0;
    int paints = 0;
    // Pairs of timer id and the time base::CurrentClock reports when the timer is handled; the
    // timer test compares them with times read from the fixture clock.
    std::vector<std::pair<unsigned, uint64_t>> timers;

  protected:
    void onPaint() override {
        ++paints;
        log.push_back("paint");
    }
    void onTimer(unsigned id) override {
        timers.push_back({id, base::CurrentClock().nowMs()});
        log.push_back("timer " + std::to_string(id));
    }
    // Claims only kTick and kOther by returning true; every other message gets false.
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
        for (int i = 0; i < kPosts; ++i)
            PostWindowMessage(&dialog, kTick, static_cast<WPARAM>(i), 0);
    });
    int received = 0;
    bool inOrder = true;
    Message m;
    while (received < kPosts) {
        GetWindowMessage(m);
        // Messages other than kTick are neither counted nor dispatched, so only the posts can
        // advance received.
        if (m.message != kTick) continue;
        // Once a wParam differs from the count so far, inOrder stays false; the third kTick, say,
        // must carry 2.
        inOrder = inOrder && m.wParam == static_cast<WPARAM>(received);
        ++received;
        DispatchWindowMessage(m);
    }
    poster.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(dialog.ticks, kPosts);
    EXPECT_EQ(PendingMessageCount(), 0u);
}

TEST_F(MessageQueue, PeekFiltersByWindowAndKeepsOthers) {
    RecordingDialog first(138);
    RecordingDialog second(153);
    ASSERT_TRUE(first.create());
    ASSERT_TRUE(second.create());
    PostWindowMessage(&first, kOther);
    PostWindowMessage(&second, kTick);
    Message m;
    ASSERT_TRUE(PeekWindowMessage(m, &second, false));
    EXPECT_EQ(m.message, kTick);
    // The peek without removal left kTick queued, so this one takes it and the next finds second's
    // queue empty while first's kOther remains.
    ASSERT_TRUE(PeekWindowMessage(m, &second, true));
    EXPECT_FALSE(PeekWindowMessage(m, &second, true));
    // A null window matches any window, which yields the kOther posted to first.
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.window, first.handle());
    EXPECT_FALSE(PostWindowMessage(static_cast<Window*>(nullptr), kTick));
}

TEST_F(MessageQueue, PaintComesWhenNothingElseIsPendingAndOnlyOnce) {
    RecordingDialog dialog(153);
    ASSERT_TRUE(dialog.create());
    Message m;
    EXPECT_FALSE(PeekWindowMessage(m, nullptr, true)) << "a hidden window is not painted";
    dialog.showWindow(kSW_SHOW);
    PostWindowMessage(&dialog, kOther);
    // The window was shown before kOther was posted, yet the posted message comes first and the
    // paint comes only once nothing else is queued.
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.message, kOther);
    DispatchWindowMessage(m);
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.message, static_cast<uint32_t>(kWM_PAINT));
    DispatchWindowMessage(m);
    // Dispatching the paint leaves nothing to repaint, so no second paint is made.
    EXPECT_FALSE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"other", "paint"}));

    dialog.invalidate();
    UpdateWindow(&dialog);
    EXPECT_EQ(dialog.paints, 2) << "UpdateWindow paints at once";
    EXPECT_FALSE(PeekWindowMessage(m, nullptr, true));
}

TEST_F(MessageQueue, TimersRunOnTheVirtualClock) {
    RecordingDialog dialog(153);
    ASSERT_TRUE(dialog.create());
    uint64_t start = clock().nowMs();
    EXPECT_EQ(SetTimer(&dialog, 1, 5 * 60 * 1000), 1u);
    EXPECT_EQ(SetTimer(&dialog, 2, 60 * 1000), 2u);
    Message m;
    EXPECT_FALSE(PeekWindowMessage(m, nullptr, true)) << "nothing is due yet";
    // The pump, with nothing else to do, moves the clock to each timer in turn.
    desktop().letTimerRun(5);  // the last two are due together: five waits
    for (int i = 0; i < 6; ++i) {
        GetWindowMessage(m);
        DispatchWindowMessage(m);
    }
    // Timer 2 fires every 60000 ms; at 300000 ms both are due and timer 1 is expected first.
    std::vector<std::pair<unsigned, uint64_t>> expected = {
        {2, start + 60000},  {2, start + 120000}, {2, start + 180000},
        {2, start + 240000}, {1, start + 300000}, {2, start + 300000}};
    EXPECT_EQ(dialog.timers, expected);
    EXPECT_EQ(desktop().pendingActions(), 0u);

    EXPECT_TRUE(KillTimer(&dialog, 2));
    EXPECT_FALSE(KillTimer(&dialog, 2));
    EXPECT_TRUE(HasTimer(&dialog, 1));
    // Setting the timer again restarts its period from now.
    clock().advance(1000);
    // This is set 1000 ms after the earlier timers, so it is due at that moment plus 300000 ms;
    // one millisecond short yields nothing.
    SetTimer(&dialog, 1, 5 * 60 * 1000);
    clock().advance(5 * 60 * 1000 - 1);
    EXPECT_FALSE(PeekWindowMessage(m, nullptr, true));
    clock().advance(1);
    ASSERT_TRUE(PeekWindowMessage(m, nullptr, true));
    EXPECT_EQ(m.message, static_cast<uint32_t>(kWM_TIMER));
    dialog.destroy();
    EXPECT_FALSE(HasTimer(&dialog, 1)) << "destroying a window stops its timers";
}

}  // namespace
}  // namespace platform
