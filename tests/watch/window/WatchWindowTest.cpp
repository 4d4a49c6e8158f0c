// The watch through the main window and its message pump, against local
// servers: the window keeps answering the tray while a poll's transfer runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/ProcessState.h"
#include "net/Internet.h"
#include "tests/support/Wait.h"
#include "tests/support/servers/LocalServers.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/GenProPage.h"
#include "ui/MainWindow.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kFindNewBios[] = "Find New BIOS";

class WatchWindowTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        saved_ = platform::CurrentInternetLimits();
    }
    void TearDown() override {
        platform::SetInternetLimits(saved_);
        ProgramFixture::TearDown();
    }
    // The setting file named url as FTPFILE, polled every minute.
    static void watchUrl(const std::string& url) {
        ASSERT_LE(url.size(), static_cast<size_t>(kFtpTextChars));
        std::strcpy(process.options.ftpFile, url.c_str());
        process.options.ftpFileGiven = 1;
        process.options.pollingTime = 1;
        process.options.autoRunPending = 1;
    }
    // Serves the new image at the watched URL.
    void watchNewImage(LocalHttpServer& http) {
        http.files().putFile("x.bin", newImage_);
        watchUrl(http.url("x.bin"));
    }
    // Lets the polling timer run once and holds the script until its transfer ends.
    void poll() {
        Desktop().letTimerRun();
        awaitTransferEnd();
    }
    // Holds the script until a transfer has posted its end to the window.
    void awaitTransferEnd() {
        Desktop().run([] {
            tarvik::testing::WaitUntil([] { return platform::PendingMessageCount() != 0; },
                                       std::chrono::seconds(30), std::chrono::milliseconds(5));
        });
    }
    int shownCount(const std::string& caption) {
        int n = 0;
        for (const auto& w : Desktop().shownWindows()) n += w.caption == caption;
        return n;
    }

    platform::InternetLimits saved_;
};

TEST_F(WatchWindowTest, ExitDuringAStalledTransferIsAnsweredAndEndsTheProgram) {
    LocalHttpServer::Options options;
    options.stallAfterBytes = 1000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newImage_);
    platform::InternetLimits limits;
    limits.lowSpeedSeconds = 120;  // only the abort can end it within the test
    platform::SetInternetLimits(limits);
    watchUrl(http.url("x.bin"));

    CTarvikDlg window;
    bool requested = false;
    Clock::time_point exitTypedAt;
    Desktop().letTimerRun();  // the first tick starts the transfer
    Desktop().run([&] { requested = http.waitForRequests(1); });
    Desktop().letTimerRun(3);  // ticks while the transfer runs are skipped
    Desktop().run([&] { exitTypedAt = Clock::now(); });
    Desktop().trayRightClick();  // "Do you want to exit Tarvik program ?" Yes
    const auto startedAt = Clock::now();
    window.runModal();
    const auto took = Clock::now() - exitTypedAt;
    // A tick that waited for the stalled transfer would take its 50 s limit.
    const auto wholeRun = Clock::now() - startedAt;

    EXPECT_TRUE(requested);
    EXPECT_EQ(http.requests().size(), 1u);
    ASSERT_EQ(BoxesWithText("Do you want to exit Tarvik program ?"), 1);
    EXPECT_EQ(Desktop().lastBox().answer, platform::kIDYES);
    // Answered and ended at once: the aborted transfer did not run to a limit.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_LT(wholeRun, std::chrono::seconds(20));
    EXPECT_EQ(shownCount(kFindNewBios), 0);
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(WatchWindowTest, ImageFoundByATransferIsOfferedThroughThePump) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    watchNewImage(http);

    CTarvikDlg window;
    poll();
    Desktop().command(kFindNewBios, platform::kIDCANCEL);
    poll();
    Desktop().command(kFindNewBios, platform::kIDCANCEL);
    Desktop().trayRightClick();
    window.runModal();

    EXPECT_EQ(shownCount(kFindNewBios), 2);
    EXPECT_TRUE(Desktop().unmetActions().empty());
    EXPECT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(WatchWindowTest, ReadFaultAfterAnUpdateLeavesNoStaleCopyToListOrSave) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    watchNewImage(http);

    CTarvikDlg window;
    poll();
    Desktop().command(kFindNewBios, platform::kIDOK);  // YES; the confirmation takes its OK
    // While "Program Successfully" is open the ROM can no longer be described:
    // the re-read after it fails.
    Desktop().run([this] { machine_.setMachineKey("fail", "rom_info"); });
    Desktop().click("Program Successfully", 1013);
    Desktop().click(CGenProPage::kTemplateId, CGenProPage::kSaveRomToFile);
    // The name, for a save that would ask for one.
    Desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField, "saved.bin");
    Desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
    Desktop().click(CTarvikDlg::kTemplateId, CTarvikDlg::kExit);
    window.runModal();

    ASSERT_EQ(Rom(), newImage_) << "the update itself succeeded";
    EXPECT_EQ(BoxesWithText("Get ROM Info Fail !"), 1);
    // SAVE refuses: the copy from before the update is not the ROM.
    EXPECT_EQ(BoxesWithText("The ROM BIOS could not be read !\nThere is nothing to save."), 1);
    EXPECT_FALSE(std::filesystem::exists(machine_.workDir() + "/saved.bin"));
    const platform::ListBox* status = window.sheet().generalPage().listBox(1003);
    ASSERT_NE(status, nullptr);
    const std::vector<std::string>& lines = status->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Program BIOS OK !!!!!!"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Save BIOS file OK !!!"), 0);
    // The list names no BIOS: V3.1 is gone from the flash, V3.3 could not be read.
    const platform::ListBox* romList = window.sheet().generalPage().listBox(1002);
    ASSERT_NE(romList, nullptr);
    for (const std::string& line : romList->lines()) {
        EXPECT_EQ(line.find("BIOS Version"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(romList->lines().begin(), romList->lines().end(),
                         "ROM BIOS could not be read !"),
              1);
    EXPECT_EQ(process.romDataRead, 0);
}

}  // namespace
}  // namespace tarvik::testing
