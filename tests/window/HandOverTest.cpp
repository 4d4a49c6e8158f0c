// Message boxes asked from a worker thread of a desktop bound to its own thread.

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/Wait.h"
#include "tests/window/WindowFixture.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// Answers OK and remembers the thread each box was shown on.
class ThreadBoundDesktop : public platform::ScriptedDesktop {
  public:
    bool needsUiThread() const override { return true; }
    int messageBox(const platform::MessageBoxRequest& box) override {
        shownOn = std::this_thread::get_id();
        return platform::ScriptedDesktop::messageBox(box);
    }
    std::thread::id shownOn;
};

TEST_F(WindowTest, BoxFromAWorkerIsShownOnTheDesktopThreadWhenItsPumpLooks) {
    ThreadBoundDesktop desktop;
    desktop.answerBox(platform::kIDCANCEL);
    platform::SetDesktop(&desktop);

    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = platform::ShowMessageBox(nullptr, "Program ROM failed", "Program ROM",
                                          platform::kMB_OKCANCEL);
    });
    // The worker waits until this thread's pump looks for a message.
    platform::Message message;
    const bool answered = tarvik::testing::WaitUntil(
        [&] {
            platform::PeekWindowMessage(message, nullptr, false);
            return answer != 0;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(1));
    if (!answered) {
        worker.detach();  // the box never reached this thread; the process ends with the test run
        FAIL() << "the worker's message box was not handed to this thread within 30 s";
    }
    worker.join();

    EXPECT_EQ(answer, platform::kIDCANCEL);
    EXPECT_EQ(desktop.shownOn, std::this_thread::get_id());
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].caption, "Program ROM");
    platform::SetDesktop(&machine_.desktop());
}

}  // namespace
}  // namespace tarvik::testing
