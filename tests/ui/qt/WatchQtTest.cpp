// The watch in real Qt widgets (offscreen): the tray icon's clicks are taken
// while a poll's transfer is stalled, and exit answered Yes ends the program.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/ProcessState.h"
#include "net/Internet.h"
#include "tests/faces/qt/QtFixture.h"
#include "tests/support/servers/LocalServers.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/MainWindow.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {
namespace {

using Clock = std::chrono::steady_clock;

class WatchQt : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        image_ = PrepareProgramFiles(machine_);
        saved_ = platform::CurrentInternetLimits();
    }
    void TearDown() override {
        platform::SetInternetLimits(saved_);
        QtTest::TearDown();
    }

    std::vector<uint8_t> image_;
    platform::InternetLimits saved_;
};

TEST_F(WatchQt, TrayClickDuringAStalledTransferIsAnswered) {
    LocalHttpServer::Options options;
    options.stallAfterBytes = 1000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", image_);
    platform::InternetLimits limits;
    limits.lowSpeedSeconds = 120;  // only the abort can end it within the test
    platform::SetInternetLimits(limits);
    const std::string url = http.url("x.bin");
    ASSERT_LE(url.size(), static_cast<size_t>(kFtpTextChars));
    std::strcpy(process.options.ftpFile, url.c_str());
    process.options.ftpFileGiven = 1;
    process.options.pollingTime = 1;
    process.options.autoRunPending = 1;

    CTarvikDlg window;
    bool requested = false;
    bool trayClicked = false;
    Clock::time_point clickedAt;
    std::optional<Clock::duration> boxAfter;
    std::optional<platform::MessageBoxView> box;
    std::function<void()> clickWhenRequested = [&] {
        requested = http.waitForRequests(1);
        clickedAt = Clock::now();
        trayClicked = probe().trayRightClick();
    };
    probe().runLater([&] {
        // The minute to the first tick passes at once; the tick starts the transfer.
        machine_.clock().advance(60000);
        platform::PostWindowMessage(&window, platform::kWM_NULL);
        probe().runLater(clickWhenRequested);
    });
    probe().runWhenMessageBoxShown([&] {
        boxAfter = Clock::now() - clickedAt;
        box = probe().messageBox();
        probe().clickMessageBoxButton("Yes");
    });
    const auto startedAt = Clock::now();
    window.runModal();
    const auto ended = Clock::now() - clickedAt;
    // A tick that waited for the stalled transfer would take its 50 s limit.
    const auto wholeRun = Clock::now() - startedAt;

    EXPECT_TRUE(requested);
    EXPECT_TRUE(trayClicked);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "Do you want to exit Tarvik program ?");
    ASSERT_TRUE(boxAfter.has_value());
    EXPECT_LT(*boxAfter, std::chrono::seconds(1));
    EXPECT_LT(ended, std::chrono::seconds(5));
    EXPECT_LT(wholeRun, std::chrono::seconds(20));
    EXPECT_EQ(http.requests().size(), 1u);
}

}  // namespace
}  // namespace tarvik::testing
