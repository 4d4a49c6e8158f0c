// The online watch against real HTTP and FTP servers on 127.0.0.1, with a fake
// main window and the virtual clock driving the polling timer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ProcessState.h"
#include "image/ImageScan.h"
#include "image/ReleaseSequence.h"
#include "machine/images/ImageBuilder.h"
#include "net/Internet.h"
#include "res/Resources.h"
#include "tests/support/FakeGeneralPage.h"
#include "tests/support/HangingResolver.h"
#include "tests/support/SignedReleaseFixtures.h"
#include "tests/support/TestMachine.h"
#include "tests/support/servers/LocalServers.h"
#include "tests/watch/FakeWatchHost.h"
#include "tools/imagebuilder/ImageSigning.h"
#include "watch/OnlineWatch.h"
#include "watch/PollFetch.h"
#include "watch/PollingPeriod.h"
#include "watch/TrayIcon.h"
#include "window/ListBox.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using ::testing::ElementsAre;
using testing::FakeGeneralPage;
using testing::FakeWatchHost;
using testing::LocalFtpServer;
using testing::LocalHttpServer;
using testing::ServedDirectory;

// All four verify flags. SetUp puts them in areaMask, so every check applies unless a test clears
// a bit.
constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum | kVerifyReleaseDate;
constexpr uint32_t kFiveMinutes = 5 * 60000;

class OnlineWatchTest : public ::testing::Test {
  protected:
    // The demo ROM and the newer demo image have the same size, and that size is what each poll
    // asks for. The ROM is scanned and checksummed so that the offered image's version and date
    // have something to be compared with. The Internet limits set here are put back to their
    // defaults in TearDown.
    void SetUp() override {
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
        rom_ = imagebuilder::BuildDemoRom();
        newer_ = imagebuilder::BuildDemoImage();
        ASSERT_EQ(rom_.size(), newer_.size());
        process.romImage.data = rom_.data();
        process.romImage.length = static_cast<uint32_t>(rom_.size());
        ScanBiosImage(process.romImage);
        ComputeImageChecksum(process.romImage);
        process.areaMask = kVerifyAll;
        page_.bind();
        page_.ownsBoxes = false;
        platform::SetInternetLimits({2000, 10000});
    }
    void TearDown() override { platform::SetInternetLimits(platform::InternetLimits{}); }

    uint32_t romSize() const { return static_cast<uint32_t>(rom_.size()); }

    // FTPFILE=url in the setting file.
    static void pollFile(const std::string& url) {
        // An ASSERT in a void helper stops only this helper, not the test. The check comes before
        // strcpy so that a longer URL is never copied.
        ASSERT_LE(url.size(), static_cast<size_t>(kFtpTextChars));
        std::strcpy(process.options.ftpFile, url.c_str());
        process.options.ftpFileGiven = 1;
    }
    // FTPSERVER=url in the setting file.
    static void pollServer(const std::string& url) {
        ASSERT_LE(url.size(), static_cast<size_t>(kFtpTextChars));
        std::strcpy(process.options.ftpServer, url.c_str());
        process.options.ftpServerGiven = 1;
    }
    // Puts an image into imageBuffer as if it had been loaded from a file.
    void loadImage(const std::vector<uint8_t>& bytes) {
        // Allocated at the ROM's size plus 0x200000, the same size a completed download leaves in
        // imageBuffer (see CompleteDownloadIsScannedAndVerified). The image is copied to the start
        // of the buffer.
        ASSERT_TRUE(process.imageBuffer.allocate(romSize() + 0x200000));
        std::memcpy(process.imageBuffer.data(), bytes.data(), bytes.size());
        process.newImage.data = process.imageBuffer.data();
        process.newImage.length = static_cast<uint32_t>(bytes.size());
    }
    // A valid image of the demo notebook with its own version and release date.
    static std::vector<uint8_t> NewerImage(const std::string& version, const std::string& yymmdd) {
        imagebuilder::ImageSpec spec = imagebuilder::DemoImageSpec();
        spec.version = version;
        spec.serial = imagebuilder::SerialText("QN", yymmdd);
        return imagebuilder::BuildImage(spec);
    }
    std::vector<uint8_t> newImageBytes() const {
        // Gives an empty vector when no image was placed, so comparisons against an image fail
        // instead of reading through a null pointer.
        if (process.newImage.data == nullptr) return {};
        return std::vector<uint8_t>(process.newImage.data,
                                    process.newImage.data + process.newImage.length);
    }
    int findNewBiosCount() const {
        int n = 0;
        // Each "find new bios" event is one offer to the user, so the count is the number of
        // offers.
        for (const std::string& e : host_.events) n += e == "find new bios";
        return n;
    }
    // Starts watching and delivers the first tick.
    void enterTrayAndTick() {
        watch_.enterTray();
        // Clearing after enterTray leaves only the events of the tick itself.
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
    }
    // Expects a tick that did nothing the user sees: no window, no box, the
    // timer still running (at most set again).
    void expectQuietTick() const {
        // rfind with position 0 is a prefix test. The only events allowed are "set timer 1 ...",
        // meaning the period was set again.
        for (const std::string& e : host_.events) EXPECT_EQ(e.rfind("set timer 1 ", 0), 0u) << e;
        EXPECT_TRUE(desktop_.boxes().empty());
        EXPECT_TRUE(host_.timerRunning());
        EXPECT_EQ(watch_.pollTimerId(), kPollTimerId);
        EXPECT_EQ(process.quietCheck, 0);
        EXPECT_EQ(status_.getCount(), 0);
    }

    testing::TestMachine machine_;
    platform::ScriptedDesktop& desktop_ = machine_.desktop();
    FakeWatchHost host_{machine_.clock()};
    OnlineWatch watch_{host_};
    FakeGeneralPage page_;
    platform::ListBox& status_ = page_.programStatus;
    platform::ListBox& newBiosInfo_ = page_.newBiosInfo;
    std::vector<uint8_t> rom_;
    std::vector<uint8_t> newer_;
};

TEST_F(OnlineWatchTest, OkActionStartsTheTimerAndGoesToTheTray) {
    process.options.pollingTime = 1;
    watch_.enterTray();
    ASSERT_EQ(host_.events.size(), 2u);
    EXPECT_EQ(host_.events[1], "hide window");
    // The first tick falls inside the first period.
    ASSERT_TRUE(host_.timerRunning());
    // The first timer's period is the random delay to the first tick. For POLLINGTIME=1 it lies
    // between 1 and 60000 ms.
    EXPECT_EQ(host_.events[0], "set timer 1 " + std::to_string(host_.timerPeriodMs()));
    EXPECT_GE(host_.timerPeriodMs(), 1u);
    EXPECT_LE(host_.timerPeriodMs(), 60000u);
    EXPECT_EQ(watch_.pollTimerId(), kPollTimerId);
    ASSERT_EQ(desktop_.trayRecords().size(), 1u);
    const auto& call = desktop_.trayRecords()[0];
    EXPECT_EQ(call.operation, platform::TrayOperation::Add);
    EXPECT_EQ(call.icon.window, host_.window());
    EXPECT_EQ(call.icon.id, 128u);
    EXPECT_EQ(call.icon.iconResource, 128);
    EXPECT_EQ(call.icon.callbackMessage, 0x465u);
    EXPECT_EQ(call.icon.tip, "Tarvik");
}

TEST_F(OnlineWatchTest, TrayTipIsCutTo63Characters) {
    const struct {
        size_t given;
        size_t shown;
    } cases[] = {{0, 0}, {63, 63}, {64, 63}, {200, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        desktop_.clearRecords();
        setTrayIcon(host_.window(), platform::TrayOperation::Add, std::string(c.given, 'x'));
        ASSERT_EQ(desktop_.trayRecords().size(), 1u);
        EXPECT_EQ(desktop_.trayRecords()[0].icon.tip, std::string(c.shown, 'x'));
    }
}

// Every period that fits 32 bits of milliseconds is used as written; 0 and
// below poll every 5 minutes, longer ones at the longest that fits, and
// "Program Status" says so.
TEST_F(OnlineWatchTest, PollingPeriodIsTheSettingUnlessItIsNoPeriod) {
    const struct {
        int32_t pollingTime;
        uint32_t periodMs;
        const char* statusLine;
    } cases[] = {
        {5, kFiveMinutes, nullptr},
        {1, 60000, nullptr},
        {1440, 86400000, nullptr},
        {2000, 120000000, nullptr},
        {71582, 4294920000u, nullptr},
        {0, kFiveMinutes, "POLLINGTIME=0 is not usable: polling every 5 minutes"},
        {-1, kFiveMinutes, "POLLINGTIME=-1 is not usable: polling every 5 minutes"},
        {INT32_MIN, kFiveMinutes, "POLLINGTIME=-2147483648 is not usable: polling every 5 minutes"},
        {71583, 4294920000u, "POLLINGTIME=71583 is not usable: polling every 71582 minutes"},
        {INT32_MAX, 4294920000u,
         "POLLINGTIME=2147483647 is not usable: polling every 71582 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pollingTime);
        process.options.pollingTime = c.pollingTime;
        status_.resetContent();
        OnlineWatch watch(host_);
        watch.enterTray();
        // Only an upper bound applies here, because the first tick falls at a random moment. The
        // full period shows up when the tick sets the timer again.
        EXPECT_LE(host_.timerPeriodMs(), c.periodMs);  // the first tick
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch));
        ASSERT_FALSE(host_.events.empty());
        // The tick's first event is setting the timer to the full period.
        EXPECT_EQ(host_.events.front(), "set timer 1 " + std::to_string(c.periodMs));
        if (c.statusLine != nullptr) {
            EXPECT_THAT(status_.lines(), ElementsAre(c.statusLine));
        } else {
            EXPECT_EQ(status_.getCount(), 0);
        }
    }
}

// Notebooks started together poll at different moments of the first period;
// from the first tick on, the period holds.
TEST_F(OnlineWatchTest, FirstTickFallsAtARandomMomentOfTheFirstPeriod) {
    process.options.pollingTime = 5;
    std::vector<uint32_t> firstDelays;
    for (int i = 0; i < 20; ++i) {
        OnlineWatch watch(host_);
        host_.events.clear();
        // Each watch starts from the current clock time, so the exact delay can be checked after
        // its tick.
        const uint64_t start = machine_.clock().nowMs();
        watch.enterTray();
        const uint32_t delay = host_.timerPeriodMs();
        EXPECT_GE(delay, 1u);
        EXPECT_LE(delay, kFiveMinutes);
        firstDelays.push_back(delay);
        ASSERT_TRUE(host_.deliverNextTick(watch));
        EXPECT_EQ(machine_.clock().nowMs(), start + delay);
        ASSERT_GE(host_.events.size(), 3u);
        // Event 0 is the first random timer and event 1 is hiding the window. Event 2 is the
        // period set at the tick.
        EXPECT_EQ(host_.events[2], "set timer 1 300000");
    }
    std::sort(firstDelays.begin(), firstDelays.end());
    // After sorting, unique returns the end of the distinct values. More than 10 distinct delays
    // out of 20 shows that the first tick is spread across the period.
    EXPECT_GT(std::unique(firstDelays.begin(), firstDelays.end()) - firstDelays.begin(), 10);
}

// The period each failed poll waits, in a row: doubling from the period up to
// an hour, each at a random moment in the later half of its step; a
// Retry-After is never cut short, up to a day. A good poll ends the back-off.
TEST_F(OnlineWatchTest, FailedPollsBackOffAndHonourRetryAfter) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    pollFile(http.url("x.bin"));
    process.options.pollingTime = 5;
    const uint32_t minute = 60000;
    const struct {
        const char* name;
        int status;  // 0: the image is served
        const char* retryAfter;
        uint32_t atLeastMs;
        uint32_t atMostMs;
    } polls[] = {
        {"not found", 404, "", 5 * minute, 10 * minute},
        {"second failure", 404, "", 10 * minute, 20 * minute},
        {"third failure", 500, "", 20 * minute, 40 * minute},
        {"fourth failure reaches the cap", 404, "", 30 * minute, 60 * minute},
        {"fifth failure stays at the cap", 404, "", 30 * minute, 60 * minute},
        {"busy for two hours", 503, "7200", 120 * minute, 120 * minute},
        {"busy for ten days", 503, "864000", 24 * 60 * minute, 24 * 60 * minute},
        {"too many, brief wait", 429, "1", 30 * minute, 60 * minute},
        {"served", 0, "", 5 * minute, 5 * minute},
        {"failure after success starts over", 404, "", 5 * minute, 10 * minute},
    };
    watch_.enterTray();
    for (const auto& p : polls) {
        SCOPED_TRACE(p.name);
        // The status file from the previous poll is removed, so a served poll is not still
        // answered with an old error.
        std::remove((http.files().path() + "/x.bin.status").c_str());
        if (p.status != 0) http.answerStatus("x.bin", p.status, p.retryAfter);
        http.files().putFile("x.bin", newer_);
        const uint64_t tickAt = host_.nextTickAt();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        // The wait is measured from one due time to the next, both on the virtual clock.
        const uint64_t wait = host_.nextTickAt() - tickAt;
        EXPECT_GE(wait, p.atLeastMs);
        EXPECT_LE(wait, p.atMostMs);
    }
    // Only the one served poll was offered, and each poll made exactly one request.
    EXPECT_EQ(findNewBiosCount(), 1);
    EXPECT_EQ(http.requests().size(), std::size(polls));
}

TEST_F(OnlineWatchTest, UrlIsBuiltFromTheServerAndTheModelId) {
    LocalFtpServer ftp;
    LocalHttpServer http;
    ASSERT_TRUE(ftp.started());
    ASSERT_TRUE(http.started());
    ftp.files().putFile("QN.bin", newer_);
    http.files().putFile("QN.bin", newer_);
    // A FTPSERVER URL with a trailing slash gets "QN.bin" appended. The result is written back
    // into ftpFile.
    for (const std::string& server : {ftp.url(""), http.url("")}) {
        SCOPED_TRACE(server);
        host_.events.clear();
        pollServer(server);
        enterTrayAndTick();
        EXPECT_EQ(std::string(process.options.ftpFile), server + "QN.bin");
        const std::string period = "set timer 1 " + std::to_string(kFiveMinutes);
        // The tick sets the full period, kills the timer while asking, and sets the timer again
        // after the Cancel (no answer was queued).
        EXPECT_THAT(host_.events, ElementsAre(period, "kill timer 1", "find new bios", period));
    }
    // Only the HTTP pass reached the HTTP server, so it saw exactly one request.
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].path, "/QN.bin");
    EXPECT_EQ(http.requests()[0].agent, "Easy Connection Sample");
}

TEST_F(OnlineWatchTest, GivenFileIsPolledAsWritten) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    // When both settings are given, FTPFILE is used as written and the server URL is ignored.
    pollServer(http.url("ignored/"));
    pollFile(http.url("x.bin"));
    enterTrayAndTick();
    EXPECT_EQ(std::string(process.options.ftpFile), http.url("x.bin"));
    EXPECT_EQ(findNewBiosCount(), 1);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].path, "/x.bin");
}

// A shorter file does nothing; a longer one is read up to the ROM's size and
// verified.
TEST_F(OnlineWatchTest, DownloadSizeDecidesWhetherTheImageIsVerified) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    const struct {
        const char* name;
        size_t size;
        bool offered;
    } cases[] = {
        {"one byte short", newer_.size() - 1, false},
        {"empty", 0, false},
        {"one byte over", newer_.size() + 1, true},
        {"a megabyte over", newer_.size() + (1 << 20), true},
    };
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = newer_;
        file.resize(c.size, 0x5A);
        http.files().putFile("x.bin", file);
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        if (c.offered) {
            EXPECT_EQ(findNewBiosCount(), 1);
            EXPECT_EQ(newImageBytes(), newer_);
            // A longer file is read only up to the image's size, plus at most 64 KiB more.
            EXPECT_LE(watch_.polledImage().lastTransferBytes(), newer_.size() + 65536);
        } else {
            // A short or empty file places nothing in newImage, so its length stays 0.
            expectQuietTick();
            EXPECT_EQ(process.newImage.length, 0u);
        }
    }
    EXPECT_EQ(http.requests().size(), std::size(cases));
}

TEST_F(OnlineWatchTest, CompleteDownloadIsScannedAndVerified) {
    LocalFtpServer ftp;
    ASSERT_TRUE(ftp.started());
    ftp.files().putFile("x.bin", newer_);
    pollFile(ftp.url("x.bin"));
    enterTrayAndTick();
    EXPECT_EQ(newImageBytes(), newer_);
    // The downloaded image is placed at the start of imageBuffer, which is sized at the ROM plus
    // 0x200000.
    EXPECT_EQ(process.newImage.data, process.imageBuffer.data());
    EXPECT_EQ(process.imageBuffer.size, romSize() + 0x200000u);
    EXPECT_EQ(process.newImage.version, "V3.3");
    EXPECT_EQ(process.newImage.checksum, 0x7400);
    EXPECT_EQ(process.newImage.releaseDateNumber, 10709u);
    EXPECT_STREQ(process.newImage.modelId, "QN");
    EXPECT_EQ(findNewBiosCount(), 1);
    EXPECT_EQ(process.quietCheck, 0);
}

// Each of these images fails a verify check and is refused quietly. Its bytes still stay in
// newImage, as the last check shows.
TEST_F(OnlineWatchTest, ImagesThatFailVerificationAreRefusedWithoutAWindow) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    imagebuilder::ImageSpec otherModel = imagebuilder::DemoImageSpec();
    otherModel.modelId = "ZZ";
    imagebuilder::ImageSpec badSum = imagebuilder::DemoImageSpec();
    badSum.checksum = 0x7401;
    imagebuilder::ImageSpec noFSegment = imagebuilder::DemoImageSpec();
    noFSegment.fSegment.reset();
    const struct {
        const char* name;
        std::vector<uint8_t> image;
    } cases[] = {
        {"same release date as the ROM", rom_},
        {"other model", imagebuilder::BuildImage(otherModel)},
        {"bad checksum", imagebuilder::BuildImage(badSum)},
        {"no F segment", imagebuilder::BuildImage(noFSegment)},
    };
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.image.size(), rom_.size());
        http.files().putFile("x.bin", c.image);
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        expectQuietTick();
        EXPECT_EQ(newImageBytes(), c.image);
    }
}

TEST_F(OnlineWatchTest, WithoutTheReleaseDateCheckTheRomsOwnImageIsOffered) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", rom_);
    // The release-date check is off both in the options and in areaMask. The ROM's own bytes are
    // then offered.
    process.options.verifyReleaseDate = 0;
    process.areaMask = kVerifyAll & ~kVerifyReleaseDate;
    pollFile(http.url("x.bin"));
    enterTrayAndTick();
    EXPECT_EQ(findNewBiosCount(), 1);
}

TEST_F(OnlineWatchTest, YesShowsTheWindowAndProgramsQuietly) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    pollFile(http.url("x.bin"));
    host_.answerFindNewBios(true);
    std::vector<std::string> linesAsked;
    // Takes a copy of "Program Status" at the moment the question is asked.
    host_.onFindNewBios = [&] { linesAsked = status_.lines(); };
    watch_.enterTray();
    desktop_.clearRecords();
    host_.events.clear();
    ASSERT_TRUE(host_.deliverNextTick(watch_));

    // Yes shows the window and starts programming. The timer stays killed.
    EXPECT_THAT(host_.events, ElementsAre("set timer 1 300000", "kill timer 1", "find new bios",
                                          "show window", "program bios"));
    EXPECT_EQ(host_.quietCheckDuringRun, 1);
    EXPECT_EQ(process.quietCheck, 0);
    EXPECT_FALSE(host_.timerRunning());
    // After a Yes the id keeps its value, while a double-click sets it to 0.
    EXPECT_EQ(watch_.pollTimerId(), kPollTimerId);  // keeps its value
    ASSERT_EQ(desktop_.trayRecords().size(), 1u);
    EXPECT_EQ(desktop_.trayRecords()[0].operation, platform::TrayOperation::Delete);
    EXPECT_EQ(desktop_.trayRecords()[0].icon.id, 128u);
    // The question comes after the versions and the image's source.
    const std::vector<std::string> offer = {"Current BIOS : V3.1, 03/15/01",
                                            "Offered BIOS : V3.3, 07/09/01",
                                            "From : " + http.url("x.bin")};
    EXPECT_EQ(linesAsked, offer);
    std::vector<std::string> all = offer;
    all.push_back("Loading BIOS binary file OK !!!");
    EXPECT_EQ(status_.lines(), all);
    // The fourth line, "Loading BIOS binary file OK !!!", at index 3, is the one selected.
    EXPECT_EQ(status_.getCurSel(), 3);
    ASSERT_EQ(newBiosInfo_.getCount(), 4);
    EXPECT_EQ(newBiosInfo_.getText(0).rfind("BIOS Serial No : ", 0), 0u);
    EXPECT_EQ(newBiosInfo_.getText(1), "BIOS Version   : V3.3");
    EXPECT_EQ(newBiosInfo_.getText(2), "CheckSum       : 0x7400");
    EXPECT_EQ(newBiosInfo_.getText(3), "Release Date   : 07/09/01");
    EXPECT_TRUE(desktop_.boxes().empty());
}

TEST_F(OnlineWatchTest, CancelRestartsThePeriodFromThatMomentAndOffersTheImageAgain) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    pollFile(http.url("x.bin"));
    // The answer takes 40 s on the virtual clock.
    host_.answerDelayMs = 40000;
    watch_.enterTray();
    const uint64_t tickAt = host_.nextTickAt();
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    const uint64_t answeredAt = machine_.clock().nowMs();
    EXPECT_EQ(answeredAt, tickAt + 40000u);
    ASSERT_TRUE(host_.timerRunning());
    // The period counts again from the answer, not from the tick: the tick time plus 40000 plus 5
    // minutes.
    EXPECT_EQ(host_.nextTickAt(), answeredAt + kFiveMinutes);
    EXPECT_EQ(watch_.pollTimerId(), kPollTimerId);

    ASSERT_TRUE(host_.deliverNextTick(watch_));
    // A Cancel leaves no memory, so the same image is offered again at the next tick.
    EXPECT_EQ(findNewBiosCount(), 2);
    EXPECT_TRUE(desktop_.boxes().empty());
    EXPECT_EQ(desktop_.trayRecords().size(), 1u);  // the icon stays in the tray
}

TEST_F(OnlineWatchTest, DoubleClickShowsTheWindowAndStopsPollingForGood) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    host_.events.clear();
    desktop_.clearRecords();

    watch_.onTrayNotify(kTrayIconId, platform::kWM_LBUTTONDBLCLK);
    EXPECT_THAT(host_.events, ElementsAre("show window", "kill timer 1"));
    // A double-click sets the poll timer id to 0. That is how the late onTimer below is recognised
    // and ignored.
    EXPECT_EQ(watch_.pollTimerId(), 0u);
    EXPECT_FALSE(host_.timerRunning());
    ASSERT_EQ(desktop_.trayRecords().size(), 1u);
    EXPECT_EQ(desktop_.trayRecords()[0].operation, platform::TrayOperation::Delete);

    // A tick that was already on its way polls no more.
    host_.events.clear();
    watch_.onTimer(kPollTimerId);
    EXPECT_TRUE(host_.events.empty());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(OnlineWatchTest, OnlyIconOneTwentyEightAndItsTwoMouseMessagesCount) {
    watch_.enterTray();
    host_.events.clear();
    desktop_.clearRecords();
    // Other icon ids are ignored, even with the two messages that act on icon 128.
    watch_.onTrayNotify(127, platform::kWM_LBUTTONDBLCLK);
    watch_.onTrayNotify(129, platform::kWM_RBUTTONDOWN);
    // On icon 128 only the left double-click and the right button press act. These other mouse
    // messages do nothing.
    for (platform::LPARAM m : {platform::kWM_LBUTTONDOWN, platform::kWM_LBUTTONUP,
                               platform::kWM_RBUTTONUP, platform::kWM_NULL}) {
        watch_.onTrayNotify(kTrayIconId, m);
    }
    EXPECT_TRUE(host_.events.empty());
    EXPECT_TRUE(desktop_.trayRecords().empty());
    EXPECT_TRUE(desktop_.boxes().empty());
    EXPECT_EQ(watch_.pollTimerId(), kPollTimerId);
}

TEST_F(OnlineWatchTest, RightButtonAsksWhetherToExit) {
    const struct {
        int answer;
        std::vector<std::string> events;
        size_t trayDeletes;
    } cases[] = {
        {platform::kIDYES, {"post close"}, 1},
        {platform::kIDNO, {}, 0},
    };
    watch_.enterTray();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        host_.events.clear();
        desktop_.clearRecords();
        desktop_.answerBox(c.answer);
        watch_.onTrayNotify(kTrayIconId, platform::kWM_RBUTTONDOWN);
        ASSERT_EQ(desktop_.boxes().size(), 1u);
        const auto& box = desktop_.boxes()[0];
        EXPECT_EQ(box.text, "Do you want to exit Tarvik program ?");
        EXPECT_EQ(box.caption, "Tarvik message");
        EXPECT_EQ(box.type, platform::kMB_YESNO | platform::kMB_ICONQUESTION);
        EXPECT_EQ(box.owner, host_.window());
        EXPECT_EQ(host_.events, c.events);
        EXPECT_EQ(desktop_.trayRecords().size(), c.trayDeletes);
        // Whatever the answer to the exit question, the poll timer is not killed.
        EXPECT_TRUE(host_.timerRunning());
    }
}

TEST_F(OnlineWatchTest, UnreachableAndStalledServersAreQuiet) {
    LocalHttpServer::Options stall;
    stall.stall = true;
    LocalHttpServer stalled(stall);
    ASSERT_TRUE(stalled.started());
    // Tighter limits than SetUp's, so the unreachable and stalled servers fail within the test.
    platform::SetInternetLimits({300, 600});
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/x.bin",
        "ftp://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/x.bin",
        stalled.url("x.bin"),
        "file:///etc/hostname",
        "",
    };
    // An image already loaded must survive every one of these failed polls.
    loadImage(newer_);
    watch_.enterTray();
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        pollFile(url);
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        expectQuietTick();
        EXPECT_EQ(newImageBytes(), newer_);
    }
}

TEST_F(OnlineWatchTest, LoadedImageSurvivesAShortOrFailedDownload) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    std::vector<uint8_t> shortFile(newer_.begin(), newer_.begin() + 1000);
    http.files().putFile("x.bin", shortFile);
    loadImage(newer_);
    // As after loading a headed file: the image starts behind the header.
    process.newImage.data = process.imageBuffer.data() + 10;
    std::memmove(process.newImage.data, process.imageBuffer.data(), newer_.size());
    pollFile(http.url("x.bin"));
    enterTrayAndTick();
    expectQuietTick();
    // The failed poll keeps both newImage's pointer and its bytes.
    EXPECT_EQ(process.newImage.data, process.imageBuffer.data() + 10);
    EXPECT_EQ(newImageBytes(), newer_);

    pollFile(http.url("absent.bin"));
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    EXPECT_EQ(newImageBytes(), newer_);
}

TEST_F(OnlineWatchTest, ImageWithAStrongEtagIsNotTransferredAgainUntilItChanges) {
    LocalHttpServer http;  // strong ETag and Last-Modified
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    http.files().setModifiedTime("x.bin", 1000000000);
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    host_.events.clear();
    // The second tick sends the ETag back and gets 304 with no body. The kept image is offered
    // again, and 0 bytes are transferred.
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    EXPECT_EQ(findNewBiosCount(), 2);
    EXPECT_EQ(newImageBytes(), newer_);
    EXPECT_EQ(watch_.polledImage().lastTransferBytes(), 0u);
    auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bodyBytes, newer_.size());
    EXPECT_EQ(requests[1].status, 304);
    EXPECT_EQ(requests[1].bodyBytes, 0u);

    // Replaced with the same modification time: the tag tells, and the new
    // image is transferred whole.
    const std::vector<uint8_t> v35 = NewerImage("V3.5", "010801");
    // The new file has the same modification time, so only the changed ETag tells the poll that
    // the image is new. It then transfers with a 200 and a full body.
    http.files().putFile("x.bin", v35);
    http.files().setModifiedTime("x.bin", 1000000000);
    host_.events.clear();
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    EXPECT_EQ(findNewBiosCount(), 1);
    EXPECT_EQ(newImageBytes(), v35);
    EXPECT_EQ(process.newImage.version, "V3.5");
    requests = http.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].status, 200);
    EXPECT_EQ(requests[2].bodyBytes, v35.size());
}

// Without a strong ETag a poll cannot know the image is unchanged: a copy with
// preserved times or a rollback has the same size and modification time.
TEST_F(OnlineWatchTest, WithoutAStrongEtagEveryPollTransfersTheWholeImage) {
    struct Case {
        const char* name;
        bool etag;
        bool weak;
    };
    // Each case uses its own watch and server, so nothing kept from the other case carries over.
    for (const Case c : {Case{"Last-Modified only", false, false}, Case{"weak ETag", true, true}}) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Options options;
        options.etag = c.etag;
        options.weakEtag = c.weak;
        LocalHttpServer http(options);
        ASSERT_TRUE(http.started());
        http.files().putFile("x.bin", NewerImage("V3.4", "010720"));
        http.files().setModifiedTime("x.bin", 1000000000);
        OnlineWatch watch(host_);
        pollFile(http.url("x.bin"));
        watch.enterTray();
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch));
        EXPECT_EQ(process.newImage.version, "V3.4");

        const std::vector<uint8_t> v35 = NewerImage("V3.5", "010801");
        http.files().putFile("x.bin", v35);
        http.files().setModifiedTime("x.bin", 1000000000);
        ASSERT_TRUE(host_.deliverNextTick(watch));
        EXPECT_EQ(findNewBiosCount(), 2);
        EXPECT_EQ(newImageBytes(), v35);
        EXPECT_EQ(process.newImage.version, "V3.5");
        ASSERT_TRUE(host_.deliverNextTick(watch));
        const auto requests = http.requests();
        // All three polls, including the last one for an unchanged file, got a 200 with the whole
        // image.
        ASSERT_EQ(requests.size(), 3u);
        for (const auto& r : requests) {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.bodyBytes, v35.size());
        }
    }
}

// "-00001" reads as 0xFFFFFFFF, above every date: as an image's date it must
// not win, and as the ROM's it must not keep every update out.
TEST_F(OnlineWatchTest, ReleaseDateThatIsNotADateRanksOldest) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    const std::vector<uint8_t> undated = NewerImage("V3.9", "-00001");
    http.files().putFile("x.bin", undated);
    pollFile(http.url("x.bin"));
    enterTrayAndTick();
    expectQuietTick();
    // The image is not offered, even though the "-00001" date reads as the largest number.
    EXPECT_EQ(process.newImage.releaseDateNumber, 0xFFFFFFFFu);

    // A ROM dated "-00001": a genuine update is offered.
    rom_ = undated;
    // Assigning to rom_ may reallocate its storage, so romImage.data must be pointed at it again
    // before the rescan.
    process.romImage.data = rom_.data();
    ScanBiosImage(process.romImage);
    ASSERT_FALSE(process.romImage.releaseDateIsDate);
    http.files().putFile("x.bin", newer_);
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    EXPECT_EQ(findNewBiosCount(), 1);
    EXPECT_EQ(newImageBytes(), newer_);
}

TEST_F(OnlineWatchTest, UrlThatWouldNotFitIsNotPolled) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    std::string server = http.url("");
    // The server URL is padded with 'd' to 74 characters, ending in '/'. Adding "QN.bin" makes 80,
    // which does not fit. The poll then leaves ftpFile as it is and sends no request.
    server.append(74 - server.size(), 'd');  // 74 + "QN" + ".bin" = 80 characters
    server.back() = '/';
    pollServer(server);
    std::strcpy(process.options.ftpFile, "unchanged");
    enterTrayAndTick();
    expectQuietTick();
    EXPECT_STREQ(process.options.ftpFile, "unchanged");
    EXPECT_TRUE(http.requests().empty());

    // One character less fits exactly.
    server.erase(server.size() - 2, 1);
    pollServer(server);
    ASSERT_TRUE(host_.deliverNextTick(watch_));
    EXPECT_EQ(std::string(process.options.ftpFile), server + "QN.bin");
    EXPECT_EQ(std::strlen(process.options.ftpFile), 79u);
    EXPECT_EQ(http.requests().size(), 1u);
}

TEST_F(OnlineWatchTest, EmptyServerGivesAUrlThatCannotBeOpened) {
    enterTrayAndTick();
    // An empty FTPSERVER leaves the bare name "QN.bin", which cannot be opened (see
    // DownloadImageTest), so the tick stays quiet.
    EXPECT_STREQ(process.options.ftpFile, "QN.bin");
    expectQuietTick();
}

TEST_F(OnlineWatchTest, OtherTimersAreNotPolling) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    pollFile(http.url("x.bin"));
    // Any id other than the poll timer's is not a poll. Nothing is requested, and imageBuffer is
    // never allocated.
    watch_.onTimer(2);
    EXPECT_TRUE(http.requests().empty());
    EXPECT_FALSE(process.imageBuffer.exists());
}

// A server that sends 1,000 bytes and stalls: the tick returns at once, ticks
// during the transfer are skipped, and exit answered Yes aborts the transfer.
TEST_F(OnlineWatchTest, StalledTransferLeavesTheTrayAnsweringAndExitAbortsIt) {
    LocalHttpServer::Options options;
    options.stallAfterBytes = 1000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    platform::InternetLimits limits;
    // With lowSpeedSeconds at 120, the stalled transfer can only end by being aborted.
    limits.lowSpeedSeconds = 120;  // only the abort can end it within the test
    platform::SetInternetLimits(limits);
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    host_.events.clear();

    const auto tickAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(host_.deliverTickOnly(watch_));
    // The tick returns within a second of real time, so the transfer runs on apart from the tick.
    EXPECT_LT(std::chrono::steady_clock::now() - tickAt, std::chrono::seconds(1));
    // Waiting for the request to reach the server makes sure the transfer has begun before it is
    // checked.
    ASSERT_TRUE(http.waitForRequests(1));
    EXPECT_TRUE(watch_.transferRunning());
    ASSERT_TRUE(host_.deliverTickOnly(watch_));  // skipped: the transfer still runs
    ASSERT_TRUE(host_.deliverTickOnly(watch_));

    host_.events.clear();
    desktop_.answerBox(platform::kIDYES);
    const auto exitAt = std::chrono::steady_clock::now();
    watch_.onTrayNotify(kTrayIconId, platform::kWM_RBUTTONDOWN);
    EXPECT_LT(std::chrono::steady_clock::now() - exitAt, std::chrono::seconds(1));
    ASSERT_EQ(desktop_.boxes().size(), 1u);
    EXPECT_EQ(desktop_.boxes()[0].text, "Do you want to exit Tarvik program ?");
    EXPECT_THAT(host_.events, ElementsAre("post close"));

    // The aborted transfer ends well before any of its time limits.
    EXPECT_TRUE(host_.finishTransfer(watch_, 10000));
    EXPECT_FALSE(watch_.transferRunning());
    // The extra ticks started no second transfer: the server saw one request.
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(findNewBiosCount(), 0);
    EXPECT_EQ(process.newImage.length, 0u);
}

// A double-click during a stalled transfer shows the window at once; the
// transfer is aborted and its result never replaces the loaded image.
TEST_F(OnlineWatchTest, DoubleClickDuringAStalledTransferShowsTheWindowAndDropsIt) {
    LocalHttpServer::Options options;
    options.stallAfterBytes = 1000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    http.files().putFile("x.bin", newer_);
    platform::InternetLimits limits;
    limits.lowSpeedSeconds = 120;
    platform::SetInternetLimits(limits);
    // The ROM's bytes are loaded as the image that the dropped transfer must not replace.
    loadImage(rom_);
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    ASSERT_TRUE(host_.deliverTickOnly(watch_));
    ASSERT_TRUE(http.waitForRequests(1));
    host_.events.clear();

    const auto clickAt = std::chrono::steady_clock::now();
    watch_.onTrayNotify(kTrayIconId, platform::kWM_LBUTTONDBLCLK);
    EXPECT_LT(std::chrono::steady_clock::now() - clickAt, std::chrono::seconds(1));
    EXPECT_THAT(host_.events, ElementsAre("show window", "kill timer 1"));
    // The aborted transfer's end is still delivered. The loaded image stays and nothing is
    // offered.
    EXPECT_TRUE(host_.finishTransfer(watch_, 10000));
    EXPECT_EQ(findNewBiosCount(), 0);
    EXPECT_EQ(newImageBytes(), rom_);
}

// A name server that never answers: exit answered Yes ends the poll at once,
// and the watch's transfer is collected within two seconds.
TEST_F(OnlineWatchTest, ExitDuringAHangingNameLookupReturnsAtOnce) {
    testing::HangingResolver resolver;
    platform::InternetLimits limits;
    limits.connectTimeoutMs = 120000;  // only the abort can end it within the test
    platform::SetInternetLimits(limits);
    // Only the hanging resolver is asked for this name, so no network is used.
    pollFile("http://updates.example/QN.bin");
    watch_.enterTray();
    ASSERT_TRUE(host_.deliverTickOnly(watch_));
    ASSERT_TRUE(resolver.waitUntilAsked());
    EXPECT_TRUE(watch_.transferRunning());

    desktop_.answerBox(platform::kIDYES);
    host_.events.clear();
    const auto exitAt = std::chrono::steady_clock::now();
    watch_.onTrayNotify(kTrayIconId, platform::kWM_RBUTTONDOWN);
    EXPECT_THAT(host_.events, ElementsAre("post close"));
    EXPECT_TRUE(host_.finishTransfer(watch_, 2000));
    EXPECT_FALSE(watch_.transferRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - exitAt, std::chrono::seconds(2));
    EXPECT_EQ(findNewBiosCount(), 0);
}

// A slow link: each poll's transfer is cut at five sixths of the period, and
// the next poll asks only for the rest of the same image. The server sends at
// a real rate, so real time cannot be avoided: the 5-minute period and the
// 512 KiB image shrink by the same factor of 50 while the rate stays at
// 2,000 B/s (a 6 s period, 5 s per poll, 10,486 bytes: a little more than one
// poll brings, as 512 KiB is at a 5-minute period).
TEST_F(OnlineWatchTest, SlowLinkResumesUntilTheImageIsWhole) {
    LocalHttpServer::Options options;
    options.rateBytesPerSecond = 2000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    // The bytes of the 10 KiB image follow i*7 plus one for every 251 bytes. This does not repeat
    // every 256 bytes, so bytes resumed at a wrong offset would not match.
    std::vector<uint8_t> image(524288 / 50);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 251);
    http.files().putFile("x.bin", image);
    const uint32_t periodMs = 300000 / 50;
    // From a 6000 ms period the limit is five sixths, 5000 ms. At 2000 B/s one poll brings about
    // 10000 bytes, short of the whole image, so at least two polls are needed.
    const uint32_t limitMs = PollTransferLimitMs(periodMs);
    PolledImage polled;
    std::atomic<bool> abort{false};
    std::vector<uint32_t> keptAfterPoll;
    PollFetchResult fetched;
    // At most 8 polls, stopping as soon as the image is complete.
    for (int poll = 0; poll < 8 && !fetched.image.complete; ++poll) {
        fetched = FetchPolledImage(polled, http.url("x.bin"), static_cast<uint32_t>(image.size()),
                                   process.options, abort, limitMs);
        EXPECT_FALSE(fetched.failed);
        // The partial byte count after each poll is the range start the next poll must ask for.
        keptAfterPoll.push_back(polled.partialBytes());
    }
    ASSERT_TRUE(fetched.image.complete);
    EXPECT_TRUE(fetched.image.resumed);
    EXPECT_EQ(std::vector<uint8_t>(polled.image(), polled.image() + image.size()), image);
    EXPECT_EQ(polled.partialBytes(), 0u);
    // Each poll after the first asked for the bytes the one before had kept.
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), keptAfterPoll.size());
    ASSERT_GE(requests.size(), 2u);
    // The first request asked for no range; its range start reads -1.
    EXPECT_EQ(requests[0].rangeStart, -1);
    for (size_t i = 1; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(keptAfterPoll[i - 1], 0u);
        EXPECT_EQ(requests[i].rangeStart, static_cast<int64_t>(keptAfterPoll[i - 1]));
    }
}

// A partial image is dropped when the server's image changes: If-Range no
// longer matches, and the new image comes whole from its start.
TEST_F(OnlineWatchTest, PartialImageIsDroppedWhenTheImageChanges) {
    LocalHttpServer::Options options;
    options.rateBytesPerSecond = 400000;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    const std::vector<uint8_t> v35 = NewerImage("V3.5", "010801");
    http.files().putFile("x.bin", NewerImage("V3.4", "010720"));
    PolledImage polled;
    std::atomic<bool> abort{false};
    // 600 ms at 400000 B/s is cut short, which leaves a partial image.
    PolledImage::Outcome outcome = polled.fetch(http.url("x.bin"), romSize(), &abort, 600);
    EXPECT_FALSE(outcome.complete);
    EXPECT_GT(polled.partialBytes(), 0u);

    http.files().putFile("x.bin", v35);
    outcome = polled.fetch(http.url("x.bin"), romSize(), &abort, 30000);
    ASSERT_TRUE(outcome.complete);
    // The If-Range no longer matches, so the partial bytes are dropped and the new image comes
    // from its start with a 200.
    EXPECT_FALSE(outcome.resumed);
    EXPECT_EQ(std::vector<uint8_t>(polled.image(), polled.image() + romSize()), v35);
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].status, 200);
    EXPECT_EQ(requests[1].rangeStart, -1);
}

TEST_F(OnlineWatchTest, EachPollIsBoundedBelowThePeriod) {
    const struct {
        int32_t pollingTime;
        uint32_t limitMs;
    } cases[] = {{1, 50000}, {5, 250000}, {0, 250000}, {1440, 72000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pollingTime);
        const uint32_t period = PollingPeriodMs(c.pollingTime);
        EXPECT_EQ(PollTransferLimitMs(period), c.limitMs);
        EXPECT_LT(PollTransferLimitMs(period), period);
    }
    // The Internet client's own limits cut no poll short.
    EXPECT_GE(platform::InternetLimits{}.totalTimeoutMs,
              PollTransferLimitMs(PollingPeriodMs(kMaxPollingMinutes)));
}

class SignedWatchTest : public OnlineWatchTest {
  protected:
    void SetUp() override {
        OnlineWatchTest::SetUp();
        // A fixed seed makes the signing key, and so every signature, the same on every run.
        const uint8_t seed[32] = {1, 2, 3, 4, 5};
        key_ = *imagebuilder::SigningKeyFromSeed(seed);
        process.options.imageKeyGiven = 1;
        process.options.imageKeyValid = 1;
        // The key's public half becomes the configured image key, flagged both as given and as
        // valid.
        std::copy(key_.publicKey.begin(), key_.publicKey.end(), process.options.imageKey);
    }
    // Turns a 64-byte signature into the byte vector that putFile takes.
    static std::vector<uint8_t> Bytes(const std::array<uint8_t, 64>& signature) {
        return {signature.begin(), signature.end()};
    }
    // Serves name with its signature and its release manifest (sequence 10).
    void publish(ServedDirectory& files, const std::string& name,
                 const std::vector<uint8_t>& image) const {
        files.putFile(name, image);
        files.putFile(name + ".sig", Bytes(imagebuilder::SignBytes(key_, image)));
        // Each published image comes with its .sig, a .manifest and a .manifest.sig. The manifest
        // carries sequence 10 and expires at kExpires.
        publishManifest(files, name, testing::ManifestFor(image, 10, kExpires));
    }
    void publishManifest(ServedDirectory& files, const std::string& name,
                         const ReleaseManifest& manifest) const {
        const testing::SignedManifest signedManifest = testing::SignManifest(key_, manifest);
        files.putFile(name + ".manifest", signedManifest.text);
        files.putFile(name + ".manifest.sig", signedManifest.signature);
    }
    static constexpr uint64_t kExpires = 1'800'000'000;
    imagebuilder::SigningKey key_;
};

TEST_F(SignedWatchTest, OnlyAnImageWithAGoodSignatureIsOffered) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    const uint8_t otherSeed[32] = {42};
    const imagebuilder::SigningKey otherKey = *imagebuilder::SigningKeyFromSeed(otherSeed);
    std::vector<uint8_t> good = Bytes(imagebuilder::SignBytes(key_, newer_));
    std::vector<uint8_t> flipped = good;
    // Flips the top bit of the signature's first byte.
    flipped[0] ^= 0x80;
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> signature;
        bool offered;
    };
    const Case cases[] = {
        {"unsigned", std::nullopt, false},
        {"badly signed", flipped, false},
        {"signed for other bytes", Bytes(imagebuilder::SignBytes(key_, rom_)), false},
        {"signed with another key", Bytes(imagebuilder::SignBytes(otherKey, newer_)), false},
        {"truncated signature", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"signature with a byte more",
         [&] {
             std::vector<uint8_t> longer = good;
             longer.push_back(0);
             return longer;
         }(),
         false},
        {"good", good, true},
    };
    publish(http.files(), "x.bin", newer_);
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signature) {
            // Only the image's signature changes between cases. The image and its signed manifest
            // stay as published.
            http.files().putFile("x.bin.sig", *c.signature);
        } else {
            std::remove((http.files().path() + "/x.bin.sig").c_str());
        }
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        if (c.offered) {
            EXPECT_EQ(findNewBiosCount(), 1);
            EXPECT_EQ(newImageBytes(), newer_);
        } else {
            expectQuietTick();
            EXPECT_EQ(process.newImage.length, 0u);
        }
        // A refused signature ends the poll; the release manifest and its
        // signature follow a good one. All came over one connection.
        const auto requests = http.requests();
        // A refused signature ends after the image and its .sig (2 requests). A good one adds the
        // manifest and its signature (4 requests).
        const size_t fetched = c.offered ? 4 : 2;
        ASSERT_GE(requests.size(), fetched);
        EXPECT_EQ(requests.back().path, c.offered ? "/x.bin.manifest.sig" : "/x.bin.sig");
        EXPECT_EQ(requests[requests.size() - fetched].path, "/x.bin");
        for (size_t i = requests.size() - fetched; i < requests.size(); ++i) {
            // Every request of the poll shares the last one's client port, which shows they used
            // one connection.
            EXPECT_EQ(requests[i].clientPort, requests.back().clientPort);
        }
    }
}

// A key that accepts nothing downloads nothing; the same files with the key
// whole are offered, over FTP as over HTTP.
TEST_F(SignedWatchTest, MalformedKeyDownloadsAndAcceptsNothing) {
    LocalFtpServer ftp;
    LocalHttpServer http;
    ASSERT_TRUE(ftp.started());
    ASSERT_TRUE(http.started());
    for (ServedDirectory* files : {&ftp.files(), &http.files()}) publish(*files, "x.bin", newer_);
    watch_.enterTray();
    for (const std::string& url : {ftp.url("x.bin"), http.url("x.bin")}) {
        SCOPED_TRACE(url);
        pollFile(url);
        // With the key marked invalid nothing is requested, over either protocol.
        process.options.imageKeyValid = 0;
        host_.events.clear();
        // Without this reset the previous offer's lines would fail expectQuietTick's empty-status
        // check.
        status_.resetContent();  // the last offer's lines
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        expectQuietTick();
        EXPECT_TRUE(http.requests().empty());

        process.options.imageKeyValid = 1;
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        EXPECT_EQ(findNewBiosCount(), 1);
    }
    // The image, its signature, the manifest and its signature, once.
    EXPECT_EQ(http.requests().size(), 4u);
}

// With every verify option off, the signed release decides: the last sequence
// programmed here is 10, the clock reads kNow.
TEST_F(SignedWatchTest, OnlyAFreshSignedReleaseOfThisModelIsOffered) {
    constexpr uint64_t kNow = 1'700'000'000;
    // The expiry is one day after kNow, because each tick moves the clock on by its period. A
    // manifest that expires at kNow is already stale.
    constexpr uint64_t kFresh = kNow + 86400;  // each poll moves the clock on by its period
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    process.options.verifyReleaseDate = 0;
    process.areaMask = 0;
    // Sequence 10 is recorded as the last one programmed, so a manifest must carry at least 10.
    ASSERT_TRUE(StoreAcceptedSequence(10));
    machine_.clock().setUnixSeconds(kNow);
    imagebuilder::ImageSpec otherModelSpec = imagebuilder::DemoImageSpec();
    otherModelSpec.serial = imagebuilder::SerialText("XY", "010801");
    const std::vector<uint8_t> otherModel = imagebuilder::BuildImage(otherModelSpec);
    const std::vector<uint8_t> older = NewerImage("V3.0", "010101");
    const ReleaseManifest good = testing::ManifestFor(newer_, 10, kFresh);
    ReleaseManifest replayed = good;
    replayed.sequence = 9;
    ReleaseManifest expired = good;
    expired.expires = kNow;
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        ReleaseManifest manifest;
        bool offered;
    };
    const Case cases[] = {
        {"older release date", older, testing::ManifestFor(older, 11, kFresh), false},
        {"lower sequence", newer_, replayed, false},
        {"another model", otherModel, testing::ManifestFor(otherModel, 11, kFresh), false},
        {"expired", newer_, expired, false},
        {"fresh, same sequence", newer_, good, true},
    };
    pollFile(http.url("x.bin"));
    watch_.enterTray();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.files().putFile("x.bin", c.image);
        http.files().putFile("x.bin.sig", Bytes(imagebuilder::SignBytes(key_, c.image)));
        publishManifest(http.files(), "x.bin", c.manifest);
        host_.events.clear();
        ASSERT_TRUE(host_.deliverNextTick(watch_));
        if (!c.offered) {
            expectQuietTick();
            continue;
        }
        EXPECT_EQ(findNewBiosCount(), 1);
        EXPECT_EQ(newImageBytes(), newer_);
        // An offered image comes with its verified manifest in newImageRelease.
        ASSERT_TRUE(process.newImageRelease.present);
        EXPECT_EQ(process.newImageRelease.manifest.sequence, 10u);
    }
    // Offering stores nothing: the sequence moves only with a verified programming.
    EXPECT_EQ(LastAcceptedSequence(), 10u);
}

}  // namespace
}  // namespace tarvik
